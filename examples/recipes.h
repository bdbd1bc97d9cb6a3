/* Two of README.md's recipes as functions, shared by the examples: the
 * text element with attributes, and escaped text inside mixed content.
 *
 * SPDX-License-Identifier: MIT
 */

#ifndef XMLTAG_EXAMPLE_RECIPES_H
#define XMLTAG_EXAMPLE_RECIPES_H

#include <xmltag.h>

#include <stdarg.h>

/* TEXT escaped as the library escapes it, appended where the caller is:
 * inside an element whose start tag is finished. */
static inline void append_escaped(GString *xml, const gchar *text) {
  gchar *escaped = g_markup_escape_text(text, -1);
  g_string_append(xml, escaped);
  g_free(escaped);
}

/* <NAME KEY="VALUE"...>TEXT</NAME> on a line of its own: the start tag is
 * finished with ">" and no line feed, the text is escaped, and the end tag
 * is not indented, so the counter ends where it began. The list of keys and
 * values ends with NULL, as the library's does; a NULL value leaves its key
 * out. */
static inline gboolean
text_element_with_attributes(GString *xml, const gchar *name, const gchar *text,
                             gint *depth, ...) G_GNUC_NULL_TERMINATED;
static inline gboolean text_element_with_attributes(GString *xml,
                                                    const gchar *name,
                                                    const gchar *text,
                                                    gint *depth, ...) {
  va_list pairs;
  const gchar *key;

  /* A refused start tag must not be followed by its pieces. */
  if (!xml_tag_start_element(xml, name, depth, FALSE, FALSE, FALSE, NULL))
    return FALSE;
  va_start(pairs, depth);
  while ((key = va_arg(pairs, const gchar *)) != NULL) {
    const gchar *value = va_arg(pairs, const gchar *);
    if (value != NULL)
      xml_tag_append_key_value_attribute(xml, key, value);
  }
  va_end(pairs);
  xml_tag_append_end_element_tag(xml, depth, FALSE, FALSE);
  append_escaped(xml, text);
  return xml_tag_end_element(xml, name, depth, FALSE);
}

#endif
