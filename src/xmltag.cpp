/* xmltag - indented XML written into a GString the caller owns.
 *
 * SPDX-License-Identifier: MIT
 *
 * Written in C++ behind a C ABI. The object must load into any GLib program
 * without the C++ runtime: no exceptions, no RTTI, no static objects, no
 * allocation but GLib's. GLib itself is taken from the loading program.
 */

#include "xmltag.h"

#include <cstdarg>

/* Only these five functions leave the object; the build hides everything
 * else, and a version script holds the list. */
#define XMLTAG_EXPORT __attribute__((visibility("default")))

/* GLib's g_return_if_fail() names the function with G_STRFUNC, which C++
 * expands to the whole signature ("gboolean xml_tag_end_element(GString*,
 * ...)"). Callers and their log filters expect the bare name, as a C build
 * of GLib code reports it, so these report through the same GLib routine
 * with __func__. They are not compiled out by G_DISABLE_CHECKS: the
 * functions promise to refuse null arguments, not to crash on them. */
#define XMLTAG_RETURN_IF_FAIL(expr)                                            \
  do {                                                                         \
    if (G_LIKELY(expr)) {                                                      \
    } else {                                                                   \
      g_return_if_fail_warning(G_LOG_DOMAIN, __func__, #expr);                 \
      return;                                                                  \
    }                                                                          \
  } while (0)

#define XMLTAG_RETURN_VAL_IF_FAIL(expr, val)                                   \
  do {                                                                         \
    if (G_LIKELY(expr)) {                                                      \
    } else {                                                                   \
      g_return_if_fail_warning(G_LOG_DOMAIN, __func__, #expr);                 \
      return (val);                                                            \
    }                                                                          \
  } while (0)

namespace {

/* Two spaces per level must fit a gint; deeper levels are not indented,
 * which is what doubling the level in 32-bit arithmetic would give. */
constexpr gint kMaxIndentLevel = G_MAXINT / 2;

void append_indent(GString *str, gint level) {
  XMLTAG_RETURN_IF_FAIL(str);

  if (level <= 0 || level > kMaxIndentLevel)
    return;

  static constexpr char kSpaces[] = "                                "
                                    "                                ";
  constexpr gssize kRun = sizeof kSpaces - 1;
  gssize count = 2 * static_cast<gssize>(level);
  for (; count > kRun; count -= kRun)
    g_string_append_len(str, kSpaces, kRun);
  g_string_append_len(str, kSpaces, count);
}

void append_escaped(GString *str, const gchar *text) {
  gchar *escaped = g_markup_escape_text(text, -1);
  g_string_append(str, escaped);
  g_free(escaped);
}

void append_attribute(GString *str, const gchar *key, const gchar *value) {
  g_string_append_c(str, ' ');
  g_string_append(str, key);
  g_string_append(str, "=\"");
  append_escaped(str, value);
  g_string_append_c(str, '"');
}

/* Reads key/value pairs up to the first null key; a null value drops its
 * pair without ending the list. */
void append_attribute_list(GString *str, va_list args) {
  for (;;) {
    const gchar *key = va_arg(args, const gchar *);
    if (key == nullptr)
      return;
    const gchar *value = va_arg(args, const gchar *);
    if (value != nullptr)
      append_attribute(str, key, value);
  }
}

void raise_depth(gint *depth) {
  if (depth != nullptr && *depth < G_MAXINT)
    ++*depth;
}

/* Lowers the counter, never below G_MININT; returns whether it is still a
 * valid depth, that is 0 or more. */
bool lower_depth(gint *depth) {
  if (*depth > G_MININT)
    --*depth;
  return *depth >= 0;
}

bool depth_refused(const gint *depth) {
  return depth != nullptr && *depth < 0;
}

void append_tag_opening(GString *str, const gchar *name, const gint *depth) {
  if (depth != nullptr)
    append_indent(str, *depth);
  g_string_append_c(str, '<');
  g_string_append(str, name);
}

void append_tag_finish(GString *str, gint *depth, gboolean self_closing,
                       gboolean newline) {
  if (self_closing) {
    g_string_append(str, "/>");
  } else {
    g_string_append_c(str, '>');
    raise_depth(depth);
  }
  if (newline)
    g_string_append_c(str, '\n');
}

void append_end_tag(GString *str, const gchar *name) {
  g_string_append(str, "</");
  g_string_append(str, name);
  append_tag_finish(str, nullptr, FALSE, TRUE);
}

} // namespace

extern "C" {

XMLTAG_EXPORT gboolean xml_tag_start_element(GString *str, const gchar *name,
                                             gint *depth, gboolean close_tag,
                                             gboolean self_closing,
                                             gboolean newline, ...) {
  XMLTAG_RETURN_VAL_IF_FAIL(str, FALSE);
  XMLTAG_RETURN_VAL_IF_FAIL(name, FALSE);
  if (depth_refused(depth))
    return FALSE;

  append_tag_opening(str, name, depth);
  va_list args;
  va_start(args, newline);
  append_attribute_list(str, args);
  va_end(args);
  if (close_tag)
    append_tag_finish(str, depth, self_closing, newline);
  return TRUE;
}

XMLTAG_EXPORT void xml_tag_append_key_value_attribute(GString *str,
                                                      const gchar *key,
                                                      const gchar *value) {
  XMLTAG_RETURN_IF_FAIL(str);
  XMLTAG_RETURN_IF_FAIL(key);
  XMLTAG_RETURN_IF_FAIL(value);

  append_attribute(str, key, value);
}

XMLTAG_EXPORT void xml_tag_append_end_element_tag(GString *str, gint *depth,
                                                  gboolean self_closing,
                                                  gboolean newline) {
  XMLTAG_RETURN_IF_FAIL(str);

  append_tag_finish(str, depth, self_closing, newline);
}

XMLTAG_EXPORT gboolean xml_tag_end_element(GString *str, const gchar *name,
                                           gint *depth, gboolean indent) {
  XMLTAG_RETURN_VAL_IF_FAIL(str, FALSE);
  XMLTAG_RETURN_VAL_IF_FAIL(name, FALSE);

  if (depth != nullptr) {
    if (!lower_depth(depth))
      return FALSE;
    if (indent)
      append_indent(str, *depth);
  }
  append_end_tag(str, name);
  return TRUE;
}

/* Written from the same pieces as a start tag, the text and an end tag, but
 * without raising and lowering the counter: a counter held at G_MAXINT
 * would otherwise come back one lower. */
XMLTAG_EXPORT gboolean xml_tag_text_element(GString *str, const gchar *name,
                                            const gchar *text, gint *depth) {
  XMLTAG_RETURN_VAL_IF_FAIL(str, FALSE);
  XMLTAG_RETURN_VAL_IF_FAIL(name, FALSE);
  XMLTAG_RETURN_VAL_IF_FAIL(text, FALSE);
  if (depth_refused(depth))
    return FALSE;

  append_tag_opening(str, name, depth);
  append_tag_finish(str, nullptr, FALSE, FALSE);
  append_escaped(str, text);
  append_end_tag(str, name);
  return TRUE;
}

} // extern "C"
