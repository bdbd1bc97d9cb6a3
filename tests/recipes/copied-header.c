/* examples/recipes.h copied into a program of two files, as README.md says
 * it may be: this one calls every function of it, the other file one, and
 * both are built with every warning an error and with no call inlined, so
 * that each call needs a definition this file can see. A function of the
 * header that is not static inline fails here: as static alone it warns in
 * the file that does not call it, as inline alone it has no definition to
 * call, and as neither the linker finds it twice. */

#include "recipes.h"

#include <stdio.h>
#include <string.h>

/* In copied-header-other.c. */
void other_file_writes(GString *xml);

/* XML written out through a pipe by flush_to_fd, the threshold 0 taking
 * all of it: whether what comes out is EXPECTED and the string is left
 * empty. */
static gboolean through_a_pipe(GString *xml, const char *expected) {
  char out[256];
  size_t got = 0;
  GError *error = NULL;
  int fds[2];
  gssize n;

  if (pipe(fds) != 0) {
    perror("pipe");
    return FALSE;
  }
  if (!flush_to_fd(xml, fds[1], 0, &error)) {
    printf("flush_to_fd: %s\n", error->message);
    g_error_free(error);
    return FALSE;
  }
  close(fds[1]);
  while (got < sizeof out - 1 &&
         (n = read(fds[0], out + got, sizeof out - 1 - got)) > 0)
    got += (size_t)n;
  close(fds[0]);
  out[got] = '\0';
  if (strcmp(out, expected) != 0 || xml->len != 0) {
    printf("through a pipe:\n%s\ninstead of:\n%s(%zu bytes left)\n", out,
           expected, (size_t)xml->len);
    return FALSE;
  }
  return TRUE;
}

int main(void) {
  const gboolean close_tag = TRUE;
  const gboolean self_closing = TRUE;
  const gboolean newline = TRUE;
  const gboolean indent = TRUE;
  static const char expected[] =
      "<p>a <b>&amp;</b> <i><b>c</b></i><q v=\"&#9;\">&#13;</q>"
      "<![CDATA[]]]]><![CDATA[>]]></p>\n";
  GString *xml = g_string_new(NULL);
  int failed;

  xml_tag_start_element(xml, "p", NULL, close_tag, !self_closing, !newline,
                        NULL);
  append_escaped(xml, "a ");
  other_file_writes(xml);
  append_escaped(xml, " ");
  xml_tag_start_element(xml, "i", NULL, close_tag, !self_closing, !newline,
                        NULL);
  text_element_with_attributes(xml, "b", "c", NULL, NULL);
  end_element_in_place(xml, "i");
  xml_tag_start_element(xml, "q", NULL, !close_tag, !self_closing, !newline,
                        NULL);
  append_exact_attribute(xml, "v", "\t");
  xml_tag_append_end_element_tag(xml, NULL, !self_closing, !newline);
  append_exact_text(xml, "\r");
  end_element_in_place(xml, "q");
  append_cdata(xml, "]]>");
  xml_tag_end_element(xml, "p", NULL, !indent);
  failed = strcmp(xml->str, expected) != 0;
  if (failed)
    printf("it gives:\n%sinstead of:\n%s", xml->str, expected);
  failed |= !through_a_pipe(xml, expected);
  g_string_free(xml, TRUE);
  return failed;
}
