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
      return refused<(val)>(__func__, #expr);                                  \
    }                                                                          \
  } while (0)

namespace {

/* The warning, and the value to return: reached by a tail call, so that
 * the functions that refuse need no stack frame of their own for it. */
template <gboolean kVal>
__attribute__((noinline, cold)) gboolean refused(const char *func,
                                                 const char *expr) {
  g_return_if_fail_warning(G_LOG_DOMAIN, func, expr);
  return kVal;
}

using xmltag::engine::Counter;
using xmltag::engine::ExactWriter;
using xmltag::engine::kLanes;
using xmltag::engine::kLeftAfterWalk;
using xmltag::engine::kSlack;
using xmltag::engine::kStoreMost;
using xmltag::engine::kWalkRoom;
using xmltag::engine::SpareWriter;
using xmltag::engine::walk;

/* --- The fixed markup of the layout, and the room each run of it needs
 * in the spare capacity. --- */

template <gsize N> constexpr gsize length_of(const char (&)[N]) {
  return N - 1;
}

constexpr gsize most(gsize a, gsize b) {
  return a > b ? a : b;
}

constexpr char kOpen[] = "<";
constexpr char kEndOpen[] = "</";
constexpr char kSpace[] = " ";
constexpr char kEquals[] = "=\"";
constexpr char kQuote[] = "\"";
constexpr char kClose[] = ">";
constexpr char kSelfClose[] = "/>";
constexpr char kLineEnd[] = "\n";
constexpr char kEndClose[] = ">\n";

/* The longest finish of a start tag: "/>\n". */
constexpr gsize kFinishMost =
    most(length_of(kSelfClose), length_of(kClose)) + length_of(kLineEnd);

/* The indentation stored in the spare capacity: sixteen levels, two
 * stores of a block. */
constexpr guint kStoredLevels = kLanes;
constexpr gsize kStored = 2 * kStoredLevels;
/* What put_indent() tests the room for: the stored indentation, the
 * longest opening after it ("</") and the first block of the name. */
constexpr gsize kIndentRoom =
    kStored + most(length_of(kOpen), length_of(kEndOpen)) + kWalkRoom<false>;
/* What put_attribute() tests the room for: " " and the key's first block. */
constexpr gsize kAttributeRoom = length_of(kSpace) + kWalkRoom<false>;

/* Each run between two tests of the room fits what the test before it
 * left. In the room's terms (SpareWriter::room()), a run that advances by
 * a bytes and leaves the terminator after them needs a bytes before the
 * buffer's last byte; a store of k bytes at offset s needs s + k - 1.
 * After a name the start tag's finish needs all of kAfterName; after a
 * value the text element's end tag leaves 4 of kAfterValue (kBlockMost). */
constexpr gsize kAfterName = kLeftAfterWalk<false> + kSlack;
constexpr gsize kAfterValue = kLeftAfterWalk<true> + kSlack;
/* After a start tag's name: its finish, or the next pair's own test. */
static_assert(kFinishMost <= kAfterName, "a start tag's finish");
/* After an end tag's name. */
static_assert(length_of(kEndClose) <= kAfterName, "an end tag's close");
/* After a key, "=\"" before the value's own test; after a text element's
 * name, ">" before the text's. */
static_assert(length_of(kEquals) <= kAfterName + 1, "an attribute's =\"");
static_assert(length_of(kClose) <= kAfterName + 1, "a text element's >");
/* After a value: its closing quote and a finish. */
static_assert(length_of(kQuote) + kFinishMost <= kAfterValue,
              "an attribute's closing quote and the finish");
/* After a text: "</", the name again when it is a block at most (put_again:
 * one store of a block, no test of its own), and ">\n". */
static_assert(length_of(kEndOpen) +
                      most(kStoreMost - 1, kLanes + length_of(kEndClose)) <=
                  kAfterValue,
              "a text element's end tag after its text");
/* No more slack than the tightest run needs: the start tag's finish. */
static_assert(kSlack + kLeftAfterWalk<false> == kFinishMost,
              "kSlack is what the start tag's finish needs after a name");
/* The indentation's stores, and then the name's first block. */
static_assert(kStored - 1 <= kIndentRoom + kSlack &&
                  kIndentRoom - kWalkRoom<false> >=
                      kStored + length_of(kEndOpen),
              "the indentation and the opening before the name");

/* Two spaces per level must fit a gint; deeper levels are not indented,
 * which is what doubling the level in 32-bit arithmetic would give. */
constexpr gint kMaxIndentLevel = G_MAXINT / 2;

XMLTAG_INLINE gsize indent_width(gint level) {
  if (level <= 0 || level > kMaxIndentLevel)
    return 0;
  return 2 * static_cast<gsize>(level);
}

XMLTAG_INLINE void raise_depth(gint *depth) {
  gint raised;
  if (depth != nullptr && !__builtin_add_overflow(*depth, 1, &raised))
    *depth = raised;
}

/* Lowers the counter, never below G_MININT; returns whether it is still a
 * valid depth, that is 0 or more. */
XMLTAG_INLINE bool lower_depth(gint *depth) {
  if (*depth > G_MININT)
    --*depth;
  return *depth >= 0;
}

XMLTAG_INLINE bool depth_refused(const gint *depth) {
  return depth != nullptr && *depth < 0;
}

XMLTAG_INLINE gint level_of(const gint *depth) {
  return depth != nullptr ? *depth : 0;
}

/* Whether p points into the string's text or at its terminator, the range
 * in which GLib's g_string_insert_len() takes its input from the string
 * itself: such an input must be read as it stood when the call began, and
 * writing into the string would overwrite or move it. One comparison: below
 * the buffer the distance wraps to more than any string's length. */
XMLTAG_INLINE bool inside_string(const GString *str, const gchar *p) {
  return reinterpret_cast<guintptr>(p) - reinterpret_cast<guintptr>(str->str) <=
         str->len;
}

/* --- The writers' parts that differ, for the layout below. --- */

/* Writes into the string's spare capacity, from its end to the last byte
 * of its buffer (which the terminator may take). */
XMLTAG_INLINE SpareWriter spare_of(GString *str) {
  return SpareWriter(str->str + str->len, str->str + str->allocated_len - 1);
}

/* Gives up writing a start tag into the spare capacity, having committed
 * nothing. Its list is checked pair by pair as it is written, so a pair
 * found inside the string may come after the opening and earlier pairs
 * were written there, from the terminator on, which an input may end at:
 * the terminator is put back, so that the input reads as it stood when
 * the call is made again by measuring. The other calls check their inputs
 * before writing, and what they wrote past the text is overwritten when
 * they measure. */
XMLTAG_INLINE bool give_up(GString *str) {
  str->str[str->len] = '\0';
  return false;
}

/* Keeps what a SpareWriter of the string's text wrote: one length and one
 * terminator. (The text's address is passed in: a store through the
 * writer could, as far as the compiler knows, have changed str->str.) */
XMLTAG_INLINE void commit(GString *str, const gchar *text,
                          const SpareWriter &o) {
  o.check(o.out, 1, "the terminator");
  *o.out = '\0';
  str->len = static_cast<gsize>(o.out - text);
}

/* Measures a piece, and keeps GLib's escaping of its value when the value
 * goes through GLib (a piece holds one value at most). */
struct Measure : Counter {
  gchar *copy = nullptr;
  gsize copy_len = 0;
};

/* Writes the piece its Measure measured. */
struct MeasuredWriter : ExactWriter {
  const Measure &measure;

  MeasuredWriter(gchar *at, const Measure &of) : ExactWriter(at), measure(of) {}
};

/* Two spaces per level: in the spare capacity, up to sixteen levels in
 * two stores of sixteen spaces, and deeper levels measured. The room is
 * tested for the opening and the first block of the name that follow as
 * well (kIndentRoom). */
XMLTAG_INLINE bool put_indent(SpareWriter &o, gint level) {
  gsize width = 0;
  /* Levels 1 to 16 in one comparison; 0 and below are not indented. */
  if (G_LIKELY(static_cast<guint>(level) - 1u < kStoredLevels))
    width = 2 * static_cast<gsize>(level);
  else if (level > 0)
    return false;
  if (G_UNLIKELY(!o.room(kIndentRoom)))
    return false;
  o.check(o.out, kStored, "the indentation");
  std::memset(o.out, ' ', kStored);
  o.out += width;
  return true;
}

bool put_indent(ExactWriter &o, gint level) {
  const gsize width = indent_width(level);
  std::memset(o.out, ' ', width);
  o.out += width;
  return true;
}

bool put_indent(Counter &o, gint level) {
  o.n += indent_width(level);
  return true;
}

/* The walks of the measuring writers, once each rather than inline in
 * every piece: measuring is the rare case. */
template <bool kEscape>
__attribute__((noinline)) bool measured_walk(Counter &o, const gchar *text) {
  return walk<kEscape>(o, text);
}
template <bool kEscape>
__attribute__((noinline)) bool measured_walk(ExactWriter &o,
                                             const gchar *text) {
  return walk<kEscape>(o, text);
}

/* A name or key, as it is; in the spare capacity after a test of the room
 * for its first block (put_indent(), put_attribute()). */
XMLTAG_INLINE bool put_name(SpareWriter &o, const gchar *name) {
  return walk<false, true>(o, name);
}
bool put_name(Counter &o, const gchar *name) {
  return measured_walk<false>(o, name);
}
bool put_name(ExactWriter &o, const gchar *name) {
  return measured_walk<false>(o, name);
}

/* An escaped value. In the spare capacity only under a GLib whose rule is
 * known; otherwise the value is measured, and under any other GLib, text
 * with anything but printable ASCII, tab, line feed and carriage return
 * goes whole through g_markup_escape_text(), over the NUL-terminated
 * string, so that GLib keeps the last word on what it treats specially. */
XMLTAG_INLINE bool put_value(SpareWriter &o, const gchar *text) {
  return xmltag::glib_rule_known() && walk<true>(o, text);
}

bool put_value(Measure &o, const gchar *text) {
  if (xmltag::glib_rule_known() ||
      xmltag::plain_under_any_glib(text, std::strlen(text)))
    return measured_walk<true>(o, text);
  o.copy = g_markup_escape_text(text, -1);
  o.copy_len = std::strlen(o.copy);
  o.n += o.copy_len;
  return true;
}

bool put_value(MeasuredWriter &o, const gchar *text) {
  if (o.measure.copy == nullptr)
    return measured_walk<true>(o, text);
  o.bytes(o.measure.copy, o.measure.copy_len);
  return true;
}

/* The name of a text element again, for its end tag: len bytes, the first
 * time written at first. In the spare capacity copied from there, sixteen
 * bytes at a time: the copy lies after the first, so the bytes a move
 * reads past the name may be ones an earlier move wrote, never the name's
 * own. It follows the value's walk and "</": a name of up to a block needs
 * no test of its own (the checks of kAfterValue); a longer one, its
 * blocks and ">\n" (length_of(kEndClose) <= kSlack + kLanes). */
static_assert(length_of(kEndClose) <= kLanes + kSlack && kStoreMost == kLanes,
              "the close after a name copied again");
XMLTAG_INLINE bool put_again(SpareWriter &o, const gchar *, const gchar *first,
                             gsize len) {
  /* Its stores reach len + kLanes - 2 at most, ">\n" len + 2: the test
   * has 4 bytes to spare, as the end tag after the text (kBlockMost). */
  if (G_UNLIKELY(len > kLanes && !o.room(len + kLanes)))
    return false;
  for (gsize i = 0;; i += kLanes) {
    gchar run[kLanes];
    std::memcpy(run, first + i, kLanes);
    o.check(o.out + i, kLanes, "the name again");
    std::memcpy(o.out + i, run, kLanes);
    if (i + kLanes >= len)
      break;
  }
  o.out += len;
  return true;
}

bool put_again(ExactWriter &o, const gchar *name, const gchar *, gsize len) {
  o.bytes(name, len);
  return true;
}

bool put_again(Counter &o, const gchar *, guint64, gsize len) {
  o.n += len;
  return true;
}

/* --- The layout of tags, the one for every writer. Each piece returns
 * false when a SpareWriter ran out of room; the others always have it.
 * Between two tests of the room a piece writes no more than the checks
 * above allow. --- */

template <typename Out, gsize N>
XMLTAG_INLINE void put_markup(Out &o, const char (&markup)[N]) {
  o.bytes(markup, N - 1);
}

/* Indentation, "<" and the name. */
template <typename Out>
XMLTAG_INLINE bool put_opening(Out &o, const gchar *name, gint level) {
  if (!put_indent(o, level))
    return false;
  put_markup(o, kOpen);
  return put_name(o, name);
}

/* " key=\"escaped value\"" */
template <typename Out>
XMLTAG_INLINE bool put_attribute(Out &o, const gchar *key, const gchar *value) {
  if (!o.room(kAttributeRoom))
    return false;
  put_markup(o, kSpace);
  if (!put_name(o, key))
    return false;
  put_markup(o, kEquals);
  if (!put_value(o, value))
    return false;
  put_markup(o, kQuote);
  return true;
}

/* ">" or "/>", then the line end if asked for. */
template <typename Out>
XMLTAG_INLINE void put_finish(Out &o, gboolean self_closing, gboolean newline) {
  if (self_closing)
    put_markup(o, kSelfClose);
  else
    put_markup(o, kClose);
  if (newline)
    put_markup(o, kLineEnd);
}

/* Indentation, "</", the name, ">" and the line end. */
template <typename Out>
XMLTAG_INLINE bool put_end_tag(Out &o, const gchar *name, gint level) {
  if (!put_indent(o, level))
    return false;
  put_markup(o, kEndOpen);
  if (!put_name(o, name))
    return false;
  put_markup(o, kEndClose);
  return true;
}

/* The whole element on one line. */
template <typename Out>
XMLTAG_INLINE bool put_text_element(Out &o, const gchar *name,
                                    const gchar *text, gint level) {
  if (!put_indent(o, level))
    return false;
  put_markup(o, kOpen);
  const auto first = o.here();
  if (!put_name(o, name))
    return false;
  const auto name_len = static_cast<gsize>(o.here() - first);
  put_markup(o, kClose);
  if (!put_value(o, text))
    return false;
  put_markup(o, kEndOpen);
  if (!put_again(o, name, first, name_len))
    return false;
  put_markup(o, kEndClose);
  return true;
}

/* --- Measuring: when the spare capacity may be too short, or an input
 * lies inside the string. --- */

/* Makes room for n more bytes at the end of the string, NUL-terminated
 * after them, and returns where they start: in the spare capacity when
 * there is enough, and otherwise by letting g_string_set_size() grow the
 * buffer as GLib always does. A string that cannot grow by n bytes and
 * keep its terminator is a fatal error, as it is in GLib's own appenders;
 * the check is made here, whatever GLib release the program runs with. */
gchar *extend(GString *str, gsize n) {
  const gsize old_len = str->len;
  if (G_UNLIKELY(n > G_MAXSIZE - old_len - 1))
    g_error("adding %" G_GSIZE_FORMAT " to string would overflow", n);
  if (n >= str->allocated_len - old_len) {
    g_string_set_size(str, old_len + n);
  } else {
    str->len = old_len + n;
    str->str[str->len] = '\0';
  }
  return str->str + old_len;
}

/* Appends one piece, measured first, so that the string grows by just its
 * length, as GLib would grow it for the same bytes: layout(o) writes the
 * piece to any writer o. */
template <typename Layout> void append_measured(GString *str, Layout layout) {
  Measure measure;
  layout(measure);
  /* More than any string can grow by (only possible in 32 bits), which
   * extend() refuses like any other size that does not fit. */
  const gsize n =
      measure.n > G_MAXSIZE ? G_MAXSIZE : static_cast<gsize>(measure.n);
  MeasuredWriter writer(extend(str, n), measure);
  layout(writer);
  g_free(measure.copy);
}

/* Calls write(target) with str itself as the target, or, when one of the
 * call's inputs lies in str, with a scratch string of its own whose text is
 * then appended to str. Writing into str moves its buffer when it grows and
 * overwrites the terminator an input may share with it; the scratch string
 * leaves every input as it stood when the call began, at a price in that
 * rare case: g_string_new() allocates the GString (from GLib's slice
 * allocator before GLib 2.76, with malloc since) and a 64-byte buffer,
 * which grows like any string's when the output is longer, and the output
 * is copied once more. */
template <typename Write>
void write_to(GString *str, bool inside, Write write) {
  GString *target = G_LIKELY(!inside) ? str : g_string_new(nullptr);
  write(target);
  if (G_UNLIKELY(target != str)) {
    std::memcpy(extend(str, target->len), target->str, target->len);
    g_string_free(target, TRUE);
  }
}

/* Calls each(key, value) for the pairs of the list, in order, up to the
 * first null key; a null value drops its pair without ending the list.
 * Stops, returning true, at the first pair for which each returns true. */
template <typename Each> XMLTAG_INLINE bool any_pair(va_list args, Each each) {
  for (;;) {
    const gchar *key = va_arg(args, const gchar *);
    if (key == nullptr)
      return false;
    const gchar *value = va_arg(args, const gchar *);
    if (value != nullptr && each(key, value))
      return true;
  }
}

/* The start tag measured piece by piece (the opening, each attribute, the
 * finish), so that the string grows at the same pieces as ever. */
__attribute__((noinline, cold)) gboolean
start_tag_measured(GString *str, const gchar *name, gint *depth,
                   gboolean close_tag, gboolean self_closing, gboolean newline,
                   va_list args) {
  va_list pairs;
  va_copy(pairs, args);
  const bool inside =
      inside_string(str, name) ||
      any_pair(pairs, [&](const gchar *key, const gchar *value) {
        return inside_string(str, key) || inside_string(str, value);
      });
  va_end(pairs);
  write_to(str, inside, [&](GString *target) {
    const gint level = level_of(depth);
    append_measured(target,
                    [&](auto &o) { return put_opening(o, name, level); });
    any_pair(args, [&](const gchar *key, const gchar *value) {
      append_measured(target,
                      [&](auto &o) { return put_attribute(o, key, value); });
      return false;
    });
    if (close_tag)
      append_measured(target, [&](auto &o) {
        put_finish(o, self_closing, newline);
        return true;
      });
  });
  if (close_tag && !self_closing)
    raise_depth(depth);
  return TRUE;
}

__attribute__((noinline, cold)) void
attribute_measured(GString *str, const gchar *key, const gchar *value) {
  write_to(str, inside_string(str, key) || inside_string(str, value),
           [&](GString *target) {
             append_measured(
                 target, [&](auto &o) { return put_attribute(o, key, value); });
           });
}

__attribute__((noinline, cold)) void finish_measured(GString *str, gint *depth,
                                                     gboolean self_closing,
                                                     gboolean newline) {
  append_measured(str, [&](auto &o) {
    put_finish(o, self_closing, newline);
    return true;
  });
  if (!self_closing)
    raise_depth(depth);
}

__attribute__((noinline, cold)) gboolean
end_tag_measured(GString *str, const gchar *name, gint level) {
  write_to(str, inside_string(str, name), [&](GString *target) {
    append_measured(target,
                    [&](auto &o) { return put_end_tag(o, name, level); });
  });
  return TRUE;
}

__attribute__((noinline, cold)) gboolean
text_element_measured(GString *str, const gchar *name, const gchar *text,
                      gint level) {
  write_to(str, inside_string(str, name) || inside_string(str, text),
           [&](GString *target) {
             append_measured(target, [&](auto &o) {
               return put_text_element(o, name, text, level);
             });
           });
  return TRUE;
}

/* --- Straight into the spare capacity: what every call tries first. Each
 * returns false, having committed nothing, when an input lies inside the
 * string, the room runs short or a value must be measured; the call is
 * then made again by measuring. --- */

/* Writes one piece into the spare capacity and commits it: layout(o)
 * writes the piece to the SpareWriter o and returns false, and then
 * nothing is committed, when the room ran short or an input must be
 * measured. */
template <typename Layout>
XMLTAG_INLINE bool write_in_spare(GString *str, Layout layout) {
  gchar *const text_of_str = str->str;
  SpareWriter o = spare_of(str);
  if (!layout(o))
    return false;
  commit(str, text_of_str, o);
  return true;
}

XMLTAG_INLINE bool start_tag_in_spare(GString *str, const gchar *name,
                                      gint *depth, gboolean close_tag,
                                      gboolean self_closing, gboolean newline,
                                      va_list args) {
  if (inside_string(str, name))
    return false;
  const bool written = write_in_spare(str, [&](SpareWriter &o) {
    if (!put_opening(o, name, level_of(depth)) ||
        any_pair(args, [&](const gchar *key, const gchar *value) {
          return inside_string(str, key) || inside_string(str, value) ||
                 !put_attribute(o, key, value);
        }))
      return false;
    if (close_tag)
      put_finish(o, self_closing, newline);
    return true;
  });
  if (!written)
    return give_up(str);
  if (close_tag && !self_closing)
    raise_depth(depth);
  return true;
}

XMLTAG_INLINE bool attribute_in_spare(GString *str, const gchar *key,
                                      const gchar *value) {
  if (inside_string(str, key) || inside_string(str, value))
    return false;
  return write_in_spare(
      str, [&](SpareWriter &o) { return put_attribute(o, key, value); });
}

XMLTAG_INLINE bool finish_in_spare(GString *str, gint *depth,
                                   gboolean self_closing, gboolean newline) {
  /* At most kFinishMost bytes, and the terminator after them: no room
   * test of blocks, one of the bytes themselves. */
  if (str->allocated_len - str->len <= kFinishMost)
    return false;
  write_in_spare(str, [&](SpareWriter &o) {
    put_finish(o, self_closing, newline);
    return true;
  });
  if (!self_closing)
    raise_depth(depth);
  return true;
}

XMLTAG_INLINE bool end_tag_in_spare(GString *str, const gchar *name,
                                    gint level) {
  if (inside_string(str, name))
    return false;
  return write_in_spare(
      str, [&](SpareWriter &o) { return put_end_tag(o, name, level); });
}

XMLTAG_INLINE bool text_element_in_spare(GString *str, const gchar *name,
                                         const gchar *text, gint level) {
  if (inside_string(str, name) || inside_string(str, text))
    return false;
  return write_in_spare(str, [&](SpareWriter &o) {
    return put_text_element(o, name, text, level);
  });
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

  /* The list is read once when the tag fits the spare capacity, and again
   * from its start when it must be measured. */
  va_list args;
  va_start(args, newline);
  const bool written = start_tag_in_spare(str, name, depth, close_tag,
                                          self_closing, newline, args);
  va_end(args);
  if (G_LIKELY(written))
    return TRUE;
  va_start(args, newline);
  const gboolean measured = start_tag_measured(str, name, depth, close_tag,
                                               self_closing, newline, args);
  va_end(args);
  return measured;
}

XMLTAG_EXPORT void xml_tag_append_key_value_attribute(GString *str,
                                                      const gchar *key,
                                                      const gchar *value) {
  XMLTAG_RETURN_IF_FAIL(str);
  XMLTAG_RETURN_IF_FAIL(key);
  XMLTAG_RETURN_IF_FAIL(value);

  if (G_UNLIKELY(!attribute_in_spare(str, key, value)))
    attribute_measured(str, key, value);
}

XMLTAG_EXPORT void xml_tag_append_end_element_tag(GString *str, gint *depth,
                                                  gboolean self_closing,
                                                  gboolean newline) {
  XMLTAG_RETURN_IF_FAIL(str);

  if (G_UNLIKELY(!finish_in_spare(str, depth, self_closing, newline)))
    finish_measured(str, depth, self_closing, newline);
}

XMLTAG_EXPORT gboolean xml_tag_end_element(GString *str, const gchar *name,
                                           gint *depth, gboolean indent) {
  XMLTAG_RETURN_VAL_IF_FAIL(str, FALSE);
  XMLTAG_RETURN_VAL_IF_FAIL(name, FALSE);

  if (depth != nullptr && !lower_depth(depth))
    return FALSE;
  const gint level = indent ? level_of(depth) : 0;
  if (G_LIKELY(end_tag_in_spare(str, name, level)))
    return TRUE;
  return end_tag_measured(str, name, level);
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

  const gint level = level_of(depth);
  if (G_LIKELY(text_element_in_spare(str, name, text, level)))
    return TRUE;
  return text_element_measured(str, name, text, level);
}

} // extern "C"
