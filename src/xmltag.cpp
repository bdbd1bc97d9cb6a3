/* xmltag - indented XML written into a GString the caller owns.
 *
 * SPDX-License-Identifier: MIT
 *
 * Written in C++ behind a C ABI. The object must load into any GLib program
 * without the C++ runtime: no exceptions, no RTTI, no static objects, no
 * allocation but GLib's. GLib itself is taken from the loading program.
 */

/* Warnings carry no log domain, and null arguments are always refused. */
#if defined(G_LOG_DOMAIN) || defined(G_DISABLE_CHECKS)
#error "build xmltag without G_LOG_DOMAIN and G_DISABLE_CHECKS"
#endif

#include "xmltag.h"

#include "escape.h"

#include <cstdarg>
#include <cstring>

/* GLib's g_return_if_fail() names the function with G_STRFUNC, which C++
 * expands to the whole signature ("gboolean xml_tag_end_element(GString*,
 * ...)"). Callers and their log filters expect the bare name, as a C build
 * of GLib code reports it, so these report through the same GLib routine
 * with __func__. */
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

using xmltag::engine::put;

/* Two spaces per level must fit a gint; deeper levels are not indented,
 * which is what doubling the level in 32-bit arithmetic would give. */
constexpr gint kMaxIndentLevel = G_MAXINT / 2;

gsize indent_width(gint level) {
  if (level <= 0 || level > kMaxIndentLevel)
    return 0;
  return 2 * static_cast<gsize>(level);
}

/* a + b + ..., or G_MAXSIZE when the sum does not fit a gsize: no string
 * can grow by that much, so extend() refuses it like any other size that
 * does not fit. */
gsize size_sum(gsize a) {
  return a;
}
template <typename... Sizes> gsize size_sum(gsize a, gsize b, Sizes... rest) {
  gsize sum;
  if (G_UNLIKELY(!g_size_checked_add(&sum, a, b)))
    return G_MAXSIZE;
  return size_sum(sum, static_cast<gsize>(rest)...);
}

/* Makes room for n more bytes at the end of the string, NUL-terminated
 * after them, and returns where they start. Like GLib's inline appenders it
 * writes into the spare capacity when there is enough, and otherwise lets
 * g_string_set_size() grow the buffer as GLib always does. A string that
 * cannot grow by n bytes and keep its terminator is a fatal error, as it is
 * in GLib's own appenders; the check is made here, whatever GLib release the
 * program runs with. */
__attribute__((noinline, cold)) gchar *grow(GString *str, gsize n) {
  const gsize old_len = str->len;
  if (G_UNLIKELY(n > G_MAXSIZE - old_len - 1))
    g_error("adding %" G_GSIZE_FORMAT " to string would overflow", n);
  g_string_set_size(str, old_len + n);
  return str->str + old_len;
}

/* The common case inline, and growing out of line, so that a call that
 * fits needs no stack frame for it. */
inline gchar *extend(GString *str, gsize n) {
  const gsize old_len = str->len;
  if (G_UNLIKELY(n >= str->allocated_len - old_len))
    return grow(str, n);
  str->len = old_len + n;
  str->str[str->len] = '\0';
  return str->str + old_len;
}

/* Whether p points into the string's text or at its terminator, the range
 * in which GLib's g_string_insert_len() takes its input from the string
 * itself: such an input must be read as it stood when the call began, and
 * writing into the string would overwrite or move it. One comparison: below
 * the buffer the distance wraps to more than any string's length. */
bool inside_string(const GString *str, const gchar *p) {
  return reinterpret_cast<guintptr>(p) - reinterpret_cast<guintptr>(str->str) <=
         str->len;
}

/* Calls write(target) with str itself as the target, or, when one of the
 * call's inputs lies in str, with a scratch string of its own whose text is
 * then appended to str. Writing into str moves its buffer when it grows and
 * overwrites the terminator an input may share with it; the scratch string
 * leaves every input as it stood when the call began, at the price of one
 * allocation and one copy of the output in that rare case. One call of
 * write, so that it is inlined once. */
template <typename Write>
void write_to(GString *str, bool inside, Write write) {
  GString *target = G_LIKELY(!inside) ? str : g_string_new(nullptr);
  write(target);
  if (G_UNLIKELY(target != str)) {
    std::memcpy(extend(str, target->len), target->str, target->len);
    g_string_free(target, TRUE);
  }
}

/* The one indentation routine: two spaces per level at out (an even
 * width). Up to eight levels take at most two overlapping stores rather
 * than a call. */
gchar *append_indent(gchar *out, gint level) {
  constexpr guint64 kEightSpaces = 0x2020202020202020u;
  const gsize width = indent_width(level);
  if (width >= 8 && width <= 16) {
    std::memcpy(out, &kEightSpaces, 8);
    std::memcpy(out + width - 8, &kEightSpaces, 8);
  } else if (width >= 4 && width < 8) {
    std::memcpy(out, &kEightSpaces, 4);
    std::memcpy(out + width - 4, &kEightSpaces, 4);
  } else if (width == 2) {
    std::memcpy(out, &kEightSpaces, 2);
  } else if (width > 16) {
    std::memset(out, ' ', width);
  }
  return out + width;
}

/* Appends what prefix(out) writes (prefix_len bytes), the escaped text, and
 * what suffix(out) writes (suffix_len bytes); each returns its end.
 *
 * When the spare capacity holds the widest escaping, the text is escaped
 * straight into it in one pass. Otherwise the exact length is measured
 * first and the string grown by just that, so that it grows as GLib would
 * grow it. Under a GLib whose rule is not known, text with anything but
 * printable ASCII, tab, line feed and carriage return goes whole through
 * g_markup_escape_text(), over the NUL-terminated string, so that GLib
 * keeps the last word on what it treats specially; its copy is freed
 * before returning.
 *
 * Flattened: at -O2, as distributions build, GCC would otherwise keep the
 * escaping loop out of line, which costs some 7 % of the time. */
template <typename Prefix, typename Suffix>
__attribute__((flatten, always_inline)) inline void
append_around_escaped(GString *str, gsize prefix_len, Prefix prefix,
                      const gchar *text, gsize suffix_len, Suffix suffix) {
  const gsize len = xmltag::engine::length_of(text);
  const gsize fixed = size_sum(prefix_len, suffix_len);
  gchar *copy = nullptr;
  gsize escaped_len;
  if (G_LIKELY(xmltag::glib_rule_known() ||
               xmltag::plain_under_any_glib(text, len))) {
    const gsize spare = str->allocated_len - str->len - 1;
    /* Room for the widest escaping: a checked multiplication, cheaper than
     * dividing the room by the widest. */
    gsize widest;
    if (G_LIKELY(g_size_checked_mul(&widest, len, xmltag::kWidest) &&
                 fixed <= spare && widest <= spare - fixed)) {
      gchar *end =
          suffix(xmltag::escape(prefix(str->str + str->len), text, len));
      *end = '\0';
      str->len = static_cast<gsize>(end - str->str);
      return;
    }
    escaped_len = xmltag::escaped_length(text, len);
  } else {
    copy = g_markup_escape_text(text, -1);
    escaped_len = std::strlen(copy);
  }
  gchar *out = extend(str, size_sum(fixed, escaped_len));
  out = prefix(out);
  out = copy != nullptr ? put(out, copy, escaped_len)
                        : xmltag::escape(out, text, len);
  suffix(out);
  g_free(copy);
}

/* " key=\"escaped value\"" */
inline __attribute__((always_inline)) void
append_attribute(GString *str, const gchar *key, const gchar *value) {
  const gsize key_len = xmltag::engine::length_of(key);
  append_around_escaped(
      str, size_sum(key_len, 3),
      [&](gchar *out) {
        *out++ = ' ';
        out = put(out, key, key_len);
        return put(out, "=\"", 2);
      },
      value, 1,
      [](gchar *out) {
        *out = '"';
        return out + 1;
      });
}

/* Calls each(key, value) for the pairs of the list, in order, up to the
 * first null key; a null value drops its pair without ending the list.
 * Stops, returning true, at the first pair for which each returns true.
 * Inline, with each inlined into it: otherwise GCC keeps the attribute's
 * escaping out of the loop, and the catalog costs 2 % more on AArch64. */
template <typename Each>
inline __attribute__((always_inline)) bool any_pair(va_list args, Each each) {
  for (;;) {
    const gchar *key = va_arg(args, const gchar *);
    if (key == nullptr)
      return false;
    const gchar *value = va_arg(args, const gchar *);
    if (value != nullptr && each(key, value))
      return true;
  }
}

void append_attribute_list(GString *str, va_list args) {
  any_pair(
      args, [str](const gchar *key, const gchar *value)
                __attribute__((always_inline)) {
                  append_attribute(str, key, value);
                  return false;
                });
}

/* Whether a key or value that append_attribute_list() would write is an
 * input inside the string. */
bool list_inside_string(const GString *str, va_list args) {
  return any_pair(args, [&](const gchar *key, const gchar *value) {
    return inside_string(str, key) || inside_string(str, value);
  });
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

gint level_of(const gint *depth) {
  return depth != nullptr ? *depth : 0;
}

/* Indentation, "<" and the name. */
inline __attribute__((always_inline)) void
append_tag_opening(GString *str, const gchar *name, gint level) {
  const gsize name_len = xmltag::engine::length_of(name);
  gchar *out = extend(str, size_sum(indent_width(level), 1, name_len));
  out = append_indent(out, level);
  *out++ = '<';
  put(out, name, name_len);
}

/* ">" (counted) or "/>", then the line end if asked for. */
inline __attribute__((always_inline)) void
append_tag_finish(GString *str, gint *depth, gboolean self_closing,
                  gboolean newline) {
  gchar *out = extend(str, (self_closing ? 2 : 1) + (newline ? 1 : 0));
  if (self_closing) {
    out = put(out, "/>", 2);
  } else {
    *out++ = '>';
    raise_depth(depth);
  }
  if (newline)
    *out = '\n';
}

/* The whole start tag: opening, listed attributes and, if asked, finish. */
void append_start_tag(GString *str, const gchar *name, gint *depth,
                      gboolean close_tag, gboolean self_closing,
                      gboolean newline, va_list args) {
  append_tag_opening(str, name, level_of(depth));
  append_attribute_list(str, args);
  if (close_tag)
    append_tag_finish(str, depth, self_closing, newline);
}

gchar *put_end_tag(gchar *out, const gchar *name, gsize name_len) {
  out = put(out, "</", 2);
  out = put(out, name, name_len);
  return put(out, ">\n", 2);
}

/* Indentation, "</", the name, ">" and the line end. */
void append_end_tag(GString *str, const gchar *name, gint level) {
  const gsize name_len = xmltag::engine::length_of(name);
  gchar *out = extend(str, size_sum(indent_width(level), name_len, 4));
  put_end_tag(append_indent(out, level), name, name_len);
}

/* The whole element on one line. */
void append_text_element(GString *str, const gchar *name, const gchar *text,
                         gint level) {
  const gsize name_len = xmltag::engine::length_of(name);
  append_around_escaped(
      str, size_sum(indent_width(level), name_len, 2),
      [&](gchar *out) {
        out = append_indent(out, level);
        *out++ = '<';
        out = put(out, name, name_len);
        *out++ = '>';
        return out;
      },
      text, size_sum(name_len, 4),
      [&](gchar *out) { return put_end_tag(out, name, name_len); });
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

  /* The list is read twice: once to see whether an input lies inside the
   * string, a comparison per input, then to write it. */
  va_list args;
  va_start(args, newline);
  const bool inside = inside_string(str, name) || list_inside_string(str, args);
  va_end(args);
  va_start(args, newline);
  write_to(str, inside, [&](GString *target) {
    append_start_tag(target, name, depth, close_tag, self_closing, newline,
                     args);
  });
  va_end(args);
  return TRUE;
}

XMLTAG_EXPORT void xml_tag_append_key_value_attribute(GString *str,
                                                      const gchar *key,
                                                      const gchar *value) {
  XMLTAG_RETURN_IF_FAIL(str);
  XMLTAG_RETURN_IF_FAIL(key);
  XMLTAG_RETURN_IF_FAIL(value);

  write_to(str, inside_string(str, key) || inside_string(str, value),
           [&](GString *target) { append_attribute(target, key, value); });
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

  if (depth != nullptr && !lower_depth(depth))
    return FALSE;
  const gint level = indent ? level_of(depth) : 0;
  write_to(str, inside_string(str, name),
           [&](GString *target) { append_end_tag(target, name, level); });
  return TRUE;
}

/* The same text as a start tag finished with ">", the escaped text and an
 * end tag in a row, but without raising and lowering the counter: a
 * counter held at G_MAXINT would otherwise come back one lower. */
XMLTAG_EXPORT gboolean xml_tag_text_element(GString *str, const gchar *name,
                                            const gchar *text, gint *depth) {
  XMLTAG_RETURN_VAL_IF_FAIL(str, FALSE);
  XMLTAG_RETURN_VAL_IF_FAIL(name, FALSE);
  XMLTAG_RETURN_VAL_IF_FAIL(text, FALSE);
  if (depth_refused(depth))
    return FALSE;

  write_to(str, inside_string(str, name) || inside_string(str, text),
           [&](GString *target) {
             append_text_element(target, name, text, level_of(depth));
           });
  return TRUE;
}

} // extern "C"
