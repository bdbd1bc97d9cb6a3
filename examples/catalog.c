/* Writes a small library catalogue with every xmltag function and prints it.
 *
 * Build and run it with scripts/run-example. */

#include <xmltag.h>

#include <stdio.h>

/* One row of the catalogue, held as plain text: markup characters such as the & in "Kernighan &
   Ritchie" stay raw here and are escaped when written. A NULL lang leaves that attribute out, and
   a status attribute is written only when available is FALSE. */
struct book {
  const char *isbn;
  const char *title;
  const char *author;
  const char *lang; /* NULL: not given */
  gboolean available;
};

static const struct book books[] = {
    {"978-0-13-110362-7", "The C Programming Language", "Kernighan & Ritchie",
     "en", TRUE},
    {"978-2-07-036822-8", "L'\xc3\x89tranger", "Albert Camus", "fr", FALSE},
    {"978-0-201-63361-0", "Design Patterns: <Elements> of Reuse",
     "Gamma, Helm, Johnson & Vlissides", NULL, TRUE},
};

int main(void) {
  GString *xml = g_string_new(NULL);
  gint depth = 0;

  xml_tag_start_element(xml, "catalog", &depth, TRUE, FALSE, TRUE, "name",
                        "Main \"Branch\"", "version", "2", NULL);
  xml_tag_text_element(xml, "note", "Prices in EUR; <em> is not markup here",
                       &depth);

  for (gsize i = 0; i < G_N_ELEMENTS(books); i++) {
    const struct book *b = &books[i];

    /* Open the tag, add attributes one by one, then finish it. */
    xml_tag_start_element(xml, "book", &depth, FALSE, FALSE, FALSE, "isbn",
                          b->isbn, "lang", b->lang, NULL);
    /* The start tag is still open, so an attribute can still join it; after the next call it would
       land in the element's content. */
    if (!b->available)
      xml_tag_append_key_value_attribute(xml, "status", "lent out");
    /* Finishing the tag, not opening it, moves depth from 1 to 2, which indents the children below
       book. */
    xml_tag_append_end_element_tag(xml, &depth, FALSE, TRUE);

    xml_tag_text_element(xml, "title", b->title, &depth);
    xml_tag_text_element(xml, "author", b->author, &depth);
    /* Self-closing, so depth stays at 2 and no end call follows. */
    xml_tag_start_element(xml, "cover", &depth, TRUE, TRUE, TRUE, "kind",
                          "paperback", NULL);

    xml_tag_end_element(xml, "book", &depth, TRUE);
  }

  /* Depth is back at 0 only if every start had its end; otherwise nothing reaches stdout. */
  if (!xml_tag_end_element(xml, "catalog", &depth, TRUE) || depth != 0) {
    fprintf(stderr, "unbalanced document (depth %d)\n", depth);
    return 1;
  }

  fputs(xml->str, stdout);
  g_string_free(xml, TRUE);
  return 0;
}
