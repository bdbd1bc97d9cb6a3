/* Built by a Meson project against xmltag vendored as a CMake subproject. */

#include <xmltag.h>

#include <stdio.h>
#include <string.h>

int main(void) {
  GString *out = g_string_new(NULL);
  gint depth = 0;

  /* Closing the start tag raises depth to 1, which indents the entry by two spaces; the end tag
     lowers it to 0 first and so is not indented. */
  xml_tag_start_element(out, "config", &depth, TRUE, FALSE, TRUE, "via",
                        "meson & cmake", NULL);
  xml_tag_text_element(out, "entry", "Grüße <Γειά> 👋", &depth);
  xml_tag_end_element(out, "config", &depth, TRUE);

  const char *expected = "<config via=\"meson &amp; cmake\">\n"
                         "  <entry>Grüße &lt;Γειά&gt; 👋</entry>\n"
                         "</config>\n";
  /* The counter must be balanced too; on a mismatch the output goes to standard error. */
  int ok = strcmp(out->str, expected) == 0 && depth == 0;
  fputs(out->str, ok ? stdout : stderr);
  g_string_free(out, TRUE);
  return ok ? 0 : 1;
}
