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
  return size_sum(sum, rest...);
}

/* Makes room for n more bytes at the end of the string, NUL-terminated
 * after them, and returns where they start. Like GLib's inline appenders it
 * writes into the spare capacity when there is enough, and otherwise lets
 * g_string_set_size() grow the buffer as GLib always does. A string that
 * cannot grow by n bytes and keep its terminator is a fatal error, as it is
 * in GLib's own appenders; the check is made here, whatever GLib release the
 * program runs with. */
gchar *extend(GString *str, gsize n) {
  const gsize old_len = str->len;
  if (G_LIKELY(n < str->allocated_len - old_len)) {
    str->len = old_len + n;
    str->str[str->len] = '\0';
    return str->str + old_len;
  }
  if (G_UNLIKELY(n > G_MAXSIZE - old_len - 1))
    g_error("adding %" G_GSIZE_FORMAT " to string would overflow", n);
  g_string_set_size(str, old_len + n);
  return str->str + old_len;
}

/* The string's text as a call found it. Inputs may point into it, as
 * GLib's own appenders allow, and must be read as they stood then. */
class Origin {
public:
  explicit Origin(const GString *str)
      : start_(address(str->str)), len_(str->len) {}

  /* Whether p points into the text or at its terminator, the range in which
   * GLib's g_string_insert_len() takes its input from the string itself.
   * One comparison: below the buffer the distance wraps to more than any
   * string's length. */
  bool holds(const gchar *p) const {
    return address(p) - start_ <= len_;
  }

  /* Takes back what was appended since: text and terminator are again as
   * they were, though growing may have moved the buffer. */
  void restore(GString *str) const {
    str->len = len_;
    str->str[len_] = '\0';
  }

  /* Where the bytes at p are now, in a buffer that may have moved. */
  const gchar *now(const GString *str, const gchar *p) const {
    return holds(p) ? str->str + (address(p) - start_) : p;
  }

private:
  static guintptr address(const gchar *p) {
    return reinterpret_cast<guintptr>(p);
  }

  guintptr start_;
  gsize len_;
};

/* Calls write(target) with str itself as the target, or, when one of the
 * call's inputs lies in str, with a scratch string of its own whose text is
 * then appended to str. Writing into str moves its buffer when it grows and
 * overwrites the terminator an input may share with it; the scratch string
 * leaves every input as it stood when the call began, at the price of one
 * allocation and one copy of the output in that rare case. One call of
 * write, so that it is inlined once. */
template <typename Write>
void write_to(GString *str, bool aliased, Write write) {
  GString *target = G_LIKELY(!aliased) ? str : g_string_new(nullptr);
  write(target);
  if (G_UNLIKELY(target != str)) {
    std::memcpy(extend(str, target->len), target->str, target->len);
    g_string_free(target, TRUE);
  }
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
 * the first `seen` lanes of a block were in the one before. Stops as soon
 * as f returns false, and returns whether every block was seen. */
template <typename F> bool for_each_block(const gchar *text, gsize len, F f) {
  gsize i = 0;
  for (; i + kLanes <= len; i += kLanes)
    if (!f(text + i, gsize{0}))
      return false;
  return i == len || f(text + len - kLanes, kLanes - (len - i));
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

/* Sets *escaped to the escaped length of the len bytes at text (G_MAXSIZE
 * if that does not fit a gsize), or returns false at the first byte that
 * only GLib's escaping may decide on. Only needed when the spare capacity
 * may be too short to escape straight into it, near the end of the buffer,
 * so one byte at a time will do. */
bool measure_escaped(const gchar *text, gsize len, gsize *escaped) {
  gsize sum = 0;
  for (gsize i = 0; i < len; ++i) {
    const guint8 width = kEscape.width[static_cast<guchar>(text[i])];
    if (width == 0)
      return false;
    sum = size_sum(sum, width);
  }
  *escaped = sum;
  return true;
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
 * written part of the text and read no further. Runs of plain bytes are
 * copied whole. */
gchar *write_escaped(gchar *out, const gchar *text, gsize len) {
  if (len < kLanes) {
    /* Most short text needs nothing; the rest goes byte by byte. */
    if (len >= 4 && !any_lane(odd_lanes(load_short(text, len))))
      return put(out, text, len);
    for (gsize i = 0; i < len && out != nullptr; ++i)
      out = write_escaped_byte(out, static_cast<guchar>(text[i]));
    return out;
  }
  const bool done =
      for_each_block(text, len, [&](const gchar *block, gsize seen) {
        const Lanes v = load_block(block);
        const Lanes unseen = unseen_lanes(seen);
        if (G_LIKELY(!any_lane(odd_lanes(v) & unseen))) {
          out = put(out, block + seen, kLanes - seen);
          return true;
        }
        /* Lanes already seen held no such byte, or the block before would have
         * stopped here. */
        if (G_UNLIKELY(any_lane(glib_lanes(v))))
          return false;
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
        return true;
      });
  return done ? out : nullptr;
}

/* The widest a byte can become: "&apos;" and "&quot;". */
constexpr gsize kWidest = 6;

/* Appends what prefix(out) writes (prefix_len bytes), the escaped text, and
 * what suffix(out) writes (suffix_len bytes); each returns its end.
 *
 * Printable ASCII, tab, line feed and carriage return the library escapes
 * itself. Any other byte sends the whole text through
 * g_markup_escape_text(), over the NUL-terminated string, so that GLib
 * keeps the last word on what it treats specially; its escaped copy is
 * freed before returning.
 *
 * When the spare capacity holds the widest escaping, the text is escaped
 * straight into it in one pass. Otherwise, and when GLib must escape, the
 * exact length is measured first and the string grown by just that, so
 * that it grows as GLib would grow it.
 *
 * Flattened: at -O2, as distributions build, GCC would otherwise keep the
 * escaping loop out of line, which costs some 7 % of the time. */
template <typename Prefix, typename Suffix>
__attribute__((flatten)) void
append_around_escaped(GString *str, gsize prefix_len, Prefix prefix,
                      const gchar *text, gsize suffix_len, Suffix suffix) {
  const gsize len = std::strlen(text);
  const gsize fixed = size_sum(prefix_len, suffix_len);
  const gsize spare = str->allocated_len - str->len - 1;
  bool glib = false;
  if (G_LIKELY(fixed <= spare && len <= (spare - fixed) / kWidest)) {
    /* Only spare capacity is written until the text is known to be the
     * library's to escape. */
    gchar *end = write_escaped(prefix(str->str + str->len), text, len);
    if (G_LIKELY(end != nullptr)) {
      end = suffix(end);
      *end = '\0';
      str->len = static_cast<gsize>(end - str->str);
      return;
    }
    glib = true;
  }

  gsize escaped_len = 0;
  gchar *copy = nullptr;
  if (glib || !measure_escaped(text, len, &escaped_len)) {
    copy = g_markup_escape_text(text, -1);
    escaped_len = std::strlen(copy);
  }
  gchar *out = extend(str, size_sum(fixed, escaped_len));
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

/* Reads key/value pairs up to the first null key; a null value drops its
 * pair without ending the list. Each key and value written is first given
 * to see(), which returns where to read it, or nullptr to stop there: then
 * false is returned, with the pairs before it written. */
template <typename See>
bool append_attribute_list(GString *str, va_list args, See see) {
  for (;;) {
    const gchar *key = va_arg(args, const gchar *);
    if (key == nullptr)
      return true;
    const gchar *value = va_arg(args, const gchar *);
    if (value == nullptr)
      continue;
    key = see(key);
    value = see(value);
    if (G_UNLIKELY(key == nullptr || value == nullptr))
      return false;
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
inline __attribute__((always_inline)) void
append_tag_opening(GString *str, const gchar *name, gint level) {
  const gsize name_len = std::strlen(name);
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

/* The whole start tag: opening, listed attributes and, if asked, finish.
 * False, with the tag not finished, where see() stopped the list. */
template <typename See>
bool append_start_tag(GString *str, const gchar *name, gint *depth,
                      gboolean close_tag, gboolean self_closing,
                      gboolean newline, va_list args, See see) {
  append_tag_opening(str, name, level_of(depth));
  if (!append_attribute_list(str, args, see))
    return false;
  if (close_tag)
    append_tag_finish(str, depth, self_closing, newline);
  return true;
}

/* The start tag for a call one of whose inputs lies in the string, which
 * holds again what it held when the call began: written into a scratch
 * string from the whole list, each input read where it now is. Kept out of
 * line, so that the common case stays as it would be without it. */
__attribute__((noinline, cold)) void
rewrite_start_tag(GString *str, const Origin &origin, const gchar *name,
                  gint *depth, gboolean close_tag, gboolean self_closing,
                  gboolean newline, va_list args) {
  const auto now = [&](const gchar *p) { return origin.now(str, p); };
  write_to(str, true, [&](GString *scratch) {
    append_start_tag(scratch, now(name), depth, close_tag, self_closing,
                     newline, args, now);
  });
}

gchar *put_end_tag(gchar *out, const gchar *name, gsize name_len) {
  out = put(out, "</", 2);
  out = put(out, name, name_len);
  return put(out, ">\n", 2);
}

/* Indentation, "</", the name, ">" and the line end. */
void append_end_tag(GString *str, const gchar *name, gint level) {
  const gsize name_len = std::strlen(name);
  gchar *out = extend(str, size_sum(indent_width(level), name_len, 4));
  put_end_tag(append_indent(out, level), name, name_len);
}

/* The whole element on one line. */
void append_text_element(GString *str, const gchar *name, const gchar *text,
                         gint level) {
  const gsize name_len = std::strlen(name);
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

  /* The list is read once, straight into str, as long as no input lies in
   * the string: checking costs a comparison per input. The copy of the list
   * is for the rare call in which one does. */
  va_list args, again;
  va_start(args, newline);
  va_copy(again, args);
  const Origin origin(str);
  const auto unless_inside = [&](const gchar *p) {
    return origin.holds(p) ? nullptr : p;
  };
  if (G_UNLIKELY(origin.holds(name))) {
    rewrite_start_tag(str, origin, name, depth, close_tag, self_closing,
                      newline, again);
  } else if (G_UNLIKELY(!append_start_tag(str, name, depth, close_tag,
                                          self_closing, newline, args,
                                          unless_inside))) {
    origin.restore(str);
    rewrite_start_tag(str, origin, name, depth, close_tag, self_closing,
                      newline, again);
  }
  va_end(again);
  va_end(args);
  return TRUE;
}

XMLTAG_EXPORT void xml_tag_append_key_value_attribute(GString *str,
                                                      const gchar *key,
                                                      const gchar *value) {
  XMLTAG_RETURN_IF_FAIL(str);
  XMLTAG_RETURN_IF_FAIL(key);
  XMLTAG_RETURN_IF_FAIL(value);

  const Origin origin(str);
  write_to(str, origin.holds(key) || origin.holds(value),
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
  write_to(str, Origin(str).holds(name),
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

  const Origin origin(str);
  write_to(str, origin.holds(name) || origin.holds(text), [&](GString *target) {
    append_text_element(target, name, text, level_of(depth));
  });
  return TRUE;
}

} // extern "C"
