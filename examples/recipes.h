/* README.md's recipes that the examples share, and that a program may
 * copy whole: the text element with attributes, escaped text and in-place
 * end tags inside mixed content, attributes and text that keep every
 * byte, CDATA sections, and the flush that writes a document out as it
 * grows. Each is the README's code token for token, in this tree's
 * layout; tests/recipes fails when the two differ. Every function is
 * static inline, so that one copy serves every file of a program and a
 * file that calls none of them is not warned.
 *
 * SPDX-License-Identifier: MIT
 */

#ifndef XMLTAG_EXAMPLE_RECIPES_H
#define XMLTAG_EXAMPLE_RECIPES_H

#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <unistd.h>

#include <xmltag.h>

/* From README.md's recipe "A text element with attributes": */
/* TEXT escaped as the library escapes it, where the caller is: inside an
 * element, or between the elements of mixed content. The library escapes
 * a value as it escapes text, so TEXT goes in as a value and the ` _="`
 * before it and the `"` after it come off again: no allocation, and no
 * copy but the move of TEXT's escape by four bytes. */
static inline void append_escaped(GString *xml, const gchar *text) {
  gsize start;

  g_return_if_fail(xml != NULL && text != NULL);
  start = xml->len;
  xml_tag_append_key_value_attribute(xml, "_", text);
  g_string_erase(xml, start, strlen(" _=\""));
  g_string_truncate(xml, xml->len - 1);
}

/* <NAME KEY="VALUE"...>TEXT</NAME>, TEXT escaped, the pairs ended by a NULL
 * key; a NULL value leaves its key out, as in the library. With a counter,
 * on a line of its own, indented, and the counter ends where it began. With
 * NULL, where the caller is and without a line feed: inside mixed content. */
static inline gboolean
text_element_with_attributes(GString *xml, const gchar *name, const gchar *text,
                             gint *depth, ...) G_GNUC_NULL_TERMINATED;

static inline gboolean text_element_with_attributes(GString *xml,
                                                    const gchar *name,
                                                    const gchar *text,
                                                    gint *depth, ...) {
  const gboolean close_tag = TRUE;
  const gboolean self_closing = TRUE;
  const gboolean newline = TRUE;
  const gboolean indent = TRUE;
  const gchar *key;
  va_list pairs;

  /* The start tag left open for the pairs; refused (a negative counter),
   * none of the pieces may follow. */
  if (!xml_tag_start_element(xml, name, depth, !close_tag, !self_closing,
                             !newline, NULL))
    return FALSE;
  va_start(pairs, depth);
  while ((key = va_arg(pairs, const gchar *)) != NULL) {
    const gchar *value = va_arg(pairs, const gchar *);

    if (value != NULL)
      xml_tag_append_key_value_attribute(xml, key, value);
  }
  va_end(pairs);
  xml_tag_append_end_element_tag(xml, depth, !self_closing, !newline);
  append_escaped(xml, text);
  if (depth == NULL) {
    g_string_append_printf(xml, "</%s>", name);
    return TRUE;
  }
  return xml_tag_end_element(xml, name, depth, !indent);
}
/* End of the recipe. */

/* From README.md's recipe "Mixed content": */
/* </NAME> where the caller is, neither indented nor followed by a line
 * feed: the end of an inner element of mixed content, started with a NULL
 * counter. */
static inline void end_element_in_place(GString *xml, const gchar *name) {
  g_string_append_printf(xml, "</%s>", name);
}
/* End of the recipe. */

/* From README.md's recipe "Values that keep every byte": */
/* TEXT escaped as the library escapes it, then each of the BYTES in it
 * written as a character reference, which a reader gives back as that
 * byte; GLib's escaping leaves tab, line feed and carriage return as
 * they are. */
static inline void append_escaped_with_references(GString *xml,
                                                  const gchar *text,
                                                  const gchar *bytes) {
  gchar *escaped = g_markup_escape_text(text, -1);
  const gchar *p;

  for (p = escaped; *p != '\0'; p++) {
    if (strchr(bytes, *p) != NULL)
      g_string_append_printf(xml, "&#%d;", *p);
    else
      g_string_append_c(xml, *p);
  }
  g_free(escaped);
}

/* KEY="VALUE" after a space, in a start tag left open, as
 * xml_tag_append_key_value_attribute writes it but for VALUE's tabs, line
 * feeds and carriage returns, written as references so that a reader
 * keeps them. A NULL key or value is refused with a critical warning, as
 * in the library. */
static inline void append_exact_attribute(GString *xml, const gchar *key,
                                          const gchar *value) {
  g_return_if_fail(key != NULL && value != NULL);
  g_string_append_printf(xml, " %s=\"", key);
  append_escaped_with_references(xml, value, "\t\n\r");
  g_string_append_c(xml, '"');
}

/* TEXT escaped where the caller is, as append_escaped writes it but for
 * its carriage returns, written as references: in text a reader keeps tab
 * and line feed as they are, and a carriage return only so. */
static inline void append_exact_text(GString *xml, const gchar *text) {
  g_return_if_fail(text != NULL);
  append_escaped_with_references(xml, text, "\r");
}
/* End of the recipe. */

/* From README.md's recipe "CDATA sections": */
/* TEXT in a CDATA section, where the caller is: as it is, each "]]>" in
 * it split as "]]]]><![CDATA[>" (the first section ends after "]]", the
 * next begins with ">"). */
static inline void append_cdata(GString *xml, const gchar *text) {
  const gchar *end;

  g_string_append(xml, "<![CDATA[");
  while ((end = strstr(text, "]]>")) != NULL) {
    g_string_append_len(xml, text, end - text);
    g_string_append(xml, "]]]]><![CDATA[>");
    text = end + 3;
  }
  g_string_append(xml, text);
  g_string_append(xml, "]]>");
}
/* End of the recipe. */

/* From README.md's recipe "A document larger than memory": */
/* Once XML holds THRESHOLD bytes or more, writes them all to FD and
 * empties the string; with THRESHOLD 0, whatever it holds. A write cut
 * short or interrupted by a signal goes on where it stopped. FALSE with
 * ERROR set when a write fails, the string then holding what was not
 * written. */
static inline gboolean flush_to_fd(GString *xml, int fd, gsize threshold,
                                   GError **error) {
  gsize written = 0;

  if (xml->len < threshold)
    return TRUE;
  while (written < xml->len) {
    gssize n = write(fd, xml->str + written, xml->len - written);

    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      int saved = errno;

      g_string_erase(xml, 0, written);
      g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(saved),
                  "writing the document: %s", g_strerror(saved));
      return FALSE;
    }
    written += n;
  }
  g_string_truncate(xml, 0);
  return TRUE;
}
/* End of the recipe. */

#endif
