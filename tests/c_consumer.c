/* A C caller of every function, built as C99 with every warning an error:
 * the header must stay clean C. */

#include "xmltag.h"

#include <stdio.h>
#include <string.h>

/* Builds one small document in a single GString with one depth counter, then compares the whole
   text. A failed check is only counted, so later checks still run, and the count decides the exit
   status. The calls must keep this order, since each one appends to the text and indents by the
   counter the earlier ones left. */
static int failures;

static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    failures++;
  }
}

int main(void) {
  GString *out = g_string_new(NULL);
  gint depth = 0;

  check(xml_tag_start_element(out, "catalog", &depth, TRUE, FALSE, TRUE,
                              "xmlns", "urn:example", NULL) == TRUE,
        "start element");
  /* The first FALSE leaves the tag without its ">", so attributes can still be added; the counter
     rises from 1 to 2 only when the tag is finished below. */
  check(xml_tag_start_element(out, "book", &depth, FALSE, FALSE, FALSE, NULL) ==
            TRUE,
        "open start tag");
  xml_tag_append_key_value_attribute(out, "title", "Salt & Light");
  xml_tag_append_end_element_tag(out, &depth, FALSE, TRUE);
  check(xml_tag_text_element(out, "price", "<9>", &depth) == TRUE,
        "text element");
  check(xml_tag_end_element(out, "book", &depth, TRUE) == TRUE, "end book");
  check(xml_tag_end_element(out, "catalog", &depth, TRUE) == TRUE,
        "end catalog");
  /* The counter is already 0 here, so this call takes it to -1 and writes nothing. */
  check(xml_tag_end_element(out, "catalog", &depth, TRUE) == FALSE,
        "one end tag too many is refused");

  check(strcmp(out->str, "<catalog xmlns=\"urn:example\">\n"
                         "  <book title=\"Salt &amp; Light\">\n"
                         "    <price>&lt;9&gt;</price>\n"
                         "  </book>\n"
                         "</catalog>\n") == 0,
        "document text");
  check(depth == -1, "counter left in its error state");

  if (failures)
    fprintf(stderr, "got:\n%s", out->str);
  g_string_free(out, TRUE);
  return failures ? 1 : 0;
}
