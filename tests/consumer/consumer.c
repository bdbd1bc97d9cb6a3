/* Built against an installed xmltag only, once through pkg-config and once
 * through find_package(xmltag). */

#include <xmltag.h>

#include <stdio.h>
#include <string.h>

/* Writes a small document through the installed header and library, and returns 0 only if both the
   text and the final counter match. */
int main(void) {
  GString *out = g_string_new(NULL);
  gint depth = 0;

  xml_tag_start_element(out, "config", &depth, TRUE, FALSE, TRUE, "name", "a<b",
                        NULL);
  xml_tag_text_element(out, "entry", "x & y", &depth);
  xml_tag_start_element(out, "flag", &depth, FALSE, FALSE, FALSE, NULL);
  xml_tag_append_key_value_attribute(out, "on", "yes");
  /* The first TRUE ends the tag with "/>", so the counter stays at 1 and "flag" takes no end tag;
     the single end call below brings it to 0. */
  xml_tag_append_end_element_tag(out, &depth, TRUE, TRUE);
  xml_tag_end_element(out, "config", &depth, TRUE);

  const char *expected = "<config name=\"a&lt;b\">\n"
                         "  <entry>x &amp; y</entry>\n"
                         "  <flag on=\"yes\"/>\n"
                         "</config>\n";
  int ok = strcmp(out->str, expected) == 0 && depth == 0;
  fputs(out->str, ok ? stdout : stderr);
  g_string_free(out, TRUE);
  return ok ? 0 : 1;
}
