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

#include <cstdarg>
#include <cstring>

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

gsize indent_width(gint level) {
  if (level <= 0 || level > kMaxIndentLevel)
    return 0;
  return 2 * static_cast<gsize>(level);
}

/* Makes room for n more bytes at the end of the string, NUL-terminated
 * after them, and returns where they start. Like GLib's inline appenders it
 * writes into the spare capacity when there is enough, and otherwise lets
 * g_string_set_size() grow the buffer as GLib always does.
 *
 * The inputs may lie in the string's own buffer, as GLib's own appenders
 * allow; each one given is pointed again at its bytes if growing moved the
 * buffer. */
template <typename... Inputs>
gchar *extend(GString *str, gsize n, Inputs... inputs) {
  const gsize old_len = str->len;
  if (G_LIKELY(n < str->allocated_len - old_len)) {
    str->len = old_len + n;
    str->str[str->len] = '\0';
    return str->str + old_len;
  }
  const auto old_buffer = reinterpret_cast<guintptr>(str->str);
  const gsize old_allocated = str->allocated_len;
  g_string_set_size(str, old_len + n);
  auto follow = [&](const gchar **input) {
    const auto offset = reinterpret_cast<guintptr>(*input) - old_buffer;
    if (offset < old_allocated)
      *input = str->str + offset;
  };
  (follow(inputs), ...);
  (void)follow; /* when there are no inputs */
  return str->str + old_len;
}

/* How the library escapes a byte itself: 1 for a byte written as it is,
 * the length of its entity for one of the five markup characters, and 0 for
 * every byte it leaves to GLib (controls, DEL, and everything from 0x80 up,
 * valid UTF-8 or not). The entities are those every GLib release writes. */
struct EscapeTable {
  guint8 width[256] = {};
  const char *entity[256] = {};

  constexpr EscapeTable() {
    for (int c = 0x20; c < 0x7f; ++c)
      width[c] = 1;
    width[static_cast<int>('\t')] = width[static_cast<int>('\n')] =
        width[static_cast<int>('\r')] = 1;
    set('&', "&amp;", 5);
    set('<', "&lt;", 4);
    set('>', "&gt;", 4);
    set('\'', "&apos;", 6);
    set('"', "&quot;", 6);
  }

private:
  constexpr void set(char c, const char *text, guint8 len) {
    width[static_cast<guchar>(c)] = len;
    entity[static_cast<guchar>(c)] = text;
  }
};
constexpr EscapeTable kEscape;

constexpr gsize kLeftToGlib = G_MAXSIZE;

/* Sixteen bytes at a time, in GCC's portable vectors (SSE2 on x86-64, NEON
 * on AArch64). Text shorter than a block is checked as one block built from
 * overlapping loads; the last, partial block of longer text is read as the
 * block that ends with the text, and only its lanes not seen before count.
 * Lane i is byte i of a 64-bit half read from memory, as on every
 * little-endian target. */
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "lane_bits() expects little-endian lanes");
using Lanes = guint8 __attribute__((vector_size(16)));
constexpr gsize kLanes = sizeof(Lanes);
constexpr Lanes kLaneIndex = {0, 1, 2,  3,  4,  5,  6,  7,
                              8, 9, 10, 11, 12, 13, 14, 15};

Lanes load_block(const gchar *p) {
  Lanes v;
  std::memcpy(&v, p, kLanes);
  return v;
}

bool any_lane(Lanes mask) {
  guint64 halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

Lanes lanes_equal(Lanes v, char c) {
  return reinterpret_cast<Lanes>(v == static_cast<guint8>(c));
}

Lanes unseen_lanes(gsize seen) {
  return reinterpret_cast<Lanes>(kLaneIndex >= static_cast<guint8>(seen));
}

/* Lanes holding a byte that only GLib may escape. */
Lanes glib_lanes(Lanes v) {
  const Lanes control = reinterpret_cast<Lanes>(v < 0x20) &
                        ~lanes_equal(v, '\t') & ~lanes_equal(v, '\n') &
                        ~lanes_equal(v, '\r');
  return control | reinterpret_cast<Lanes>(v >= 0x7f);
}

/* Lanes holding one of the five markup characters. */
Lanes markup_lanes(Lanes v) {
  return lanes_equal(v, '&') | lanes_equal(v, '<') | lanes_equal(v, '>') |
         lanes_equal(v, '\'') | lanes_equal(v, '"');
}

/* Lanes holding anything but printable ASCII other than the markup
 * characters: one quick test that most blocks pass. */
Lanes odd_lanes(Lanes v) {
  const Lanes outside = reinterpret_cast<Lanes>(
      static_cast<Lanes>(v - 0x20) >= static_cast<guint8>(0x7f - 0x20));
  return outside | markup_lanes(v);
}

/* The 4 to 15 bytes at p as one block, some of them twice and any lanes
 * left over spaces: enough to tell whether any of them needs a look of its
 * own. Built in registers from two overlapping loads. */
Lanes load_short(const gchar *p, gsize n) {
  using Halves = guint64 __attribute__((vector_size(16)));
  guint64 low, high;
  if (n >= 8) {
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + n - 8, 8);
  } else {
    guint32 head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    low = head | static_cast<guint64>(tail) << 32;
    high = 0x2020202020202020u;
  }
  return reinterpret_cast<Lanes>(Halves{low, high});
}

/* Calls f(block, seen) for each block of the len >= kLanes bytes at text;
 * the first `seen` lanes of a block were in the one before. */
template <typename F> void for_each_block(const gchar *text, gsize len, F f) {
  gsize i = 0;
  for (; i + kLanes <= len; i += kLanes)
    f(text + i, gsize{0});
  if (i < len)
    f(text + len - kLanes, kLanes - (len - i));
}

/* One bit per lane, lane 0 lowest, for a mask of whole lanes. */
guint lane_bits(Lanes mask) {
  constexpr guint64 kBit = 0x8040201008040201u;
  constexpr guint64 kOnes = 0x0101010101010101u;
  guint64 halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  const auto low = static_cast<guint>(((halves[0] & kBit) * kOnes) >> 56);
  const auto high = static_cast<guint>(((halves[1] & kBit) * kOnes) >> 56);
  return low | high << 8;
}

/* The escaped length of the len bytes at text, or kLeftToGlib if one of
 * them is a byte that only GLib's escaping may decide on. Only needed when
 * the spare capacity is too short to escape straight into it, a few times
 * per growth of the string, so one byte at a time will do. */
gsize escaped_length(const gchar *text, gsize len) {
  gsize escaped = 0;
  for (gsize i = 0; i < len; ++i) {
    const guint8 width = kEscape.width[static_cast<guchar>(text[i])];
    if (width == 0)
      return kLeftToGlib;
    escaped += width;
  }
  return escaped;
}

/* Most pieces are a few bytes long: those are copied inline, in two
 * overlapping moves, rather than through a call.
 *
 * GCC 12 at -O3 warns of an impossible size for the runs between markup
 * characters (lanes come in order, so a run is never negative). */
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
gchar *put(gchar *out, const gchar *bytes, gsize n) {
  if (n >= 8 && n <= 16) {
    guint64 head, tail;
    std::memcpy(&head, bytes, 8);
    std::memcpy(&tail, bytes + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    guint32 head, tail;
    std::memcpy(&head, bytes, 4);
    std::memcpy(&tail, bytes + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else if (n < 4) {
    for (gsize i = 0; i < n; ++i)
      out[i] = bytes[i];
  } else {
    std::memcpy(out, bytes, n);
  }
  return out + n;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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

/* The escaped form of one byte at out, or nullptr for a byte that only GLib
 * may escape. */
gchar *write_escaped_byte(gchar *out, guchar c) {
  const guint8 width = kEscape.width[c];
  if (G_LIKELY(width == 1)) {
    *out = static_cast<gchar>(c);
    return out + 1;
  }
  if (G_UNLIKELY(width == 0))
    return nullptr;
  std::memcpy(out, kEscape.entity[c], width);
  return out + width;
}

/* Writes the len bytes at text escaped, at out, in one pass; returns the
 * end, or nullptr at the first byte that only GLib may escape, having then
 * written part of the text. Runs of plain bytes are copied whole. */
gchar *write_escaped(gchar *out, const gchar *text, gsize len) {
  if (len < kLanes) {
    /* Most short text needs nothing; the rest goes byte by byte. */
    if (len >= 4 && !any_lane(odd_lanes(load_short(text, len))))
      return put(out, text, len);
    for (gsize i = 0; i < len && out != nullptr; ++i)
      out = write_escaped_byte(out, static_cast<guchar>(text[i]));
    return out;
  }
  bool glib = false;
  for_each_block(text, len, [&](const gchar *block, gsize seen) {
    const Lanes v = load_block(block);
    const Lanes unseen = unseen_lanes(seen);
    if (G_LIKELY(!any_lane(odd_lanes(v) & unseen))) {
      out = put(out, block + seen, kLanes - seen);
      return;
    }
    glib |= any_lane(glib_lanes(v));
    if (G_UNLIKELY(glib))
      return;
    guint markup = lane_bits(markup_lanes(v) & unseen);
    gsize from = seen;
    while (markup != 0) {
      const auto at = static_cast<gsize>(__builtin_ctz(markup));
      markup &= markup - 1;
      out = put(out, block + from, at - from);
      out = write_escaped_byte(out, static_cast<guchar>(block[at]));
      from = at + 1;
    }
    out = put(out, block + from, kLanes - from);
  });
  return glib ? nullptr : out;
}

/* The widest a byte can become: "&apos;" and "&quot;". */
constexpr gsize kWidest = 6;

/* Appends what prefix(out) writes (prefix_len bytes), the escaped text, and
 * what suffix(out) writes (suffix_len bytes); each returns its end.
 *
 * Printable ASCII, tab, line feed and carriage return the library escapes
 * itself. Any other byte sends the whole text through
 * g_markup_escape_text(), over the NUL-terminated string, so that GLib
 * keeps the last word on what it treats specially; its escaped copy is the
 * only memory the library obtains, freed before returning.
 *
 * When the spare capacity holds the widest escaping, the text is escaped
 * straight into it in one pass. Otherwise, and when GLib must escape, the
 * exact length is measured first and the string grown by just that, so
 * that it grows as GLib would grow it. `inputs` are the strings prefix and
 * suffix copy from, which may lie in the string itself.
 *
 * Flattened: at -O2, as distributions build, GCC would otherwise keep the
 * escaping loop out of line, which costs some 7 % of the time. */
template <typename Prefix, typename Suffix, typename... Inputs>
__attribute__((flatten)) void
append_around_escaped(GString *str, gsize prefix_len, Prefix prefix,
                      const gchar *text, gsize suffix_len, Suffix suffix,
                      Inputs... inputs) {
  const gsize len = std::strlen(text);
  const gsize fixed = prefix_len + suffix_len;
  const gsize spare = str->allocated_len - str->len - 1;
  bool glib = false;
  if (G_LIKELY(fixed <= spare && len <= (spare - fixed) / kWidest)) {
    gchar *end = write_escaped(prefix(str->str + str->len), text, len);
    if (G_LIKELY(end != nullptr)) {
      end = suffix(end);
      *end = '\0';
      str->len = static_cast<gsize>(end - str->str);
      return;
    }
    /* Only spare capacity was written; put the terminator back. */
    str->str[str->len] = '\0';
    glib = true;
  }

  gsize escaped_len = glib ? kLeftToGlib : escaped_length(text, len);
  gchar *copy = nullptr;
  if (escaped_len == kLeftToGlib) {
    copy = g_markup_escape_text(text, -1);
    escaped_len = std::strlen(copy);
  }
  gchar *out = extend(str, fixed + escaped_len, inputs..., &text);
  out = prefix(out);
  out = copy != nullptr ? put(out, copy, escaped_len)
                        : write_escaped(out, text, len);
  suffix(out);
  g_free(copy);
}

/* " key=\"escaped value\"" */
void append_attribute(GString *str, const gchar *key, const gchar *value) {
  const gsize key_len = std::strlen(key);
  append_around_escaped(
      str, key_len + 3,
      [&](gchar *out) {
        *out++ = ' ';
        out = put(out, key, key_len);
        return put(out, "=\"", 2);
      },
      value, 1,
      [](gchar *out) {
        *out = '"';
        return out + 1;
      },
      &key);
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

gint level_of(const gint *depth) {
  return depth != nullptr ? *depth : 0;
}

/* Indentation, "<" and the name. */
void append_tag_opening(GString *str, const gchar *name, gint level) {
  const gsize name_len = std::strlen(name);
  gchar *out = extend(str, indent_width(level) + 1 + name_len, &name);
  out = append_indent(out, level);
  *out++ = '<';
  put(out, name, name_len);
}

/* ">" (counted) or "/>", then the line end if asked for. */
void append_tag_finish(GString *str, gint *depth, gboolean self_closing,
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

gchar *put_end_tag(gchar *out, const gchar *name, gsize name_len) {
  out = put(out, "</", 2);
  out = put(out, name, name_len);
  return put(out, ">\n", 2);
}

/* Indentation, "</", the name, ">" and the line end. */
void append_end_tag(GString *str, const gchar *name, gint level) {
  const gsize name_len = std::strlen(name);
  gchar *out = extend(str, indent_width(level) + name_len + 4, &name);
  put_end_tag(append_indent(out, level), name, name_len);
}

/* The whole element on one line. */
void append_text_element(GString *str, const gchar *name, const gchar *text,
                         gint level) {
  const gsize name_len = std::strlen(name);
  append_around_escaped(
      str, indent_width(level) + name_len + 2,
      [&](gchar *out) {
        out = append_indent(out, level);
        *out++ = '<';
        out = put(out, name, name_len);
        *out++ = '>';
        return out;
      },
      text, name_len + 4,
      [&](gchar *out) { return put_end_tag(out, name, name_len); }, &name);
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

  append_tag_opening(str, name, level_of(depth));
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

  if (depth != nullptr && !lower_depth(depth))
    return FALSE;
  append_end_tag(str, name, indent ? level_of(depth) : 0);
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

  append_text_element(str, name, text, level_of(depth));
  return TRUE;
}

} // extern "C"
