/* xmltag - the escaping engine: values and text escaped byte for byte as
 * g_markup_escape_text() escapes them, sixteen bytes at a time.
 *
 * SPDX-License-Identifier: MIT
 *
 * Internal to the library. The pass that writes is inline, since it runs
 * inside the single reservation of every piece that holds escaped text;
 * what runs off that pass (measuring, asking GLib which rule it follows) is
 * in escape.cpp.
 *
 * What the library writes itself, as every GLib release from 2.66 to 2.90
 * does:
 *  - printable ASCII, tab, line feed and carriage return as they are, and
 *    the five markup characters as "&amp;", "&lt;", "&gt;", "&apos;" and
 *    "&quot;";
 *  - well-formed UTF-8 as it is, except U+0080 to U+0084 and U+0086 to
 *    U+009F, which become "&#x80;" to "&#x9f;" (only when the running GLib
 *    is one whose rule is known).
 * Anything else (the other control characters, ill-formed UTF-8, any
 * non-ASCII byte under another GLib) is left to g_markup_escape_text(): the
 * engine reports it, and the caller hands the whole text to GLib.
 */
#ifndef XMLTAG_ESCAPE_H
#define XMLTAG_ESCAPE_H

#include <glib.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON) &&                           \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <arm_neon.h>
#define XMLTAG_NEON_MASKS 1
#endif

namespace xmltag {

/* The widest a byte can become: "&apos;" and "&quot;". A C1 control, two
 * bytes, becomes six. */
constexpr gsize kWidest = 6;

/* Whether the running GLib (not the one the library was built against)
 * escapes non-ASCII text by the rule above. GLib's escaping has walked its
 * input byte by byte since 2.59.2, copying well-formed UTF-8 and writing
 * references for the C1 controls; that is established for 2.66 to 2.90. On
 * any other release, non-ASCII text goes to GLib. */
inline bool utf8_rule_known() {
  return glib_major_version == 2 && glib_minor_version >= 66 &&
         glib_minor_version <= 90;
}

/* Sets *escaped to the length the len bytes at text take escaped
 * (G_MAXSIZE if that does not fit a gsize), or returns false when GLib
 * must escape them. */
bool escaped_length(const gchar *text, gsize len, gsize *escaped);

namespace engine {

using Lanes = guint8 __attribute__((vector_size(16)));
using SignedLanes = gint8 __attribute__((vector_size(16)));
/* What comparing lanes gives: all ones where true. */
using Mask = SignedLanes;
constexpr gsize kLanes = sizeof(Lanes);

inline Lanes load(const gchar *p) {
  Lanes v;
  std::memcpy(&v, p, kLanes);
  return v;
}

/* One or more bits per lane, lane 0 lowest: SSE2 has a movemask; NEON
 * narrows each lane to four bits; elsewhere the bits are gathered by a
 * multiplication, on either byte order. */
#if defined(__SSE2__)
using Bits = guint32;
constexpr int kBitsPerLane = 1;
inline Bits bits_of(Mask m) {
  return static_cast<Bits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(m)));
}
#elif defined(XMLTAG_NEON_MASKS)
using Bits = guint64;
constexpr int kBitsPerLane = 4;
inline Bits bits_of(Mask m) {
  const uint8x8_t narrowed = vshrn_n_u16(reinterpret_cast<uint16x8_t>(m), 4);
  return vget_lane_u64(vreinterpret_u64_u8(narrowed), 0) & 0x8888888888888888u;
}
#else
using Bits = guint32;
constexpr int kBitsPerLane = 1;
inline Bits bits_of(Mask m) {
  constexpr guint64 kBit = 0x8040201008040201u;
  constexpr guint64 kOnes = 0x0101010101010101u;
  guint64 halves[2];
  std::memcpy(halves, &m, sizeof halves);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  /* Lane 0 is the first byte in memory, the top byte of a half here. */
  halves[0] = __builtin_bswap64(halves[0]);
  halves[1] = __builtin_bswap64(halves[1]);
#endif
  const auto low = static_cast<Bits>(((halves[0] & kBit) * kOnes) >> 56);
  const auto high = static_cast<Bits>(((halves[1] & kBit) * kOnes) >> 56);
  return low | high << 8;
}
#endif

/* The lowest lane whose bit is set. */
inline gsize first_lane(Bits bits) {
  return static_cast<gsize>(__builtin_ctzll(bits)) / kBitsPerLane;
}

/* The bits of lanes n and above. */
inline Bits lanes_from(gsize n) {
  return n >= kLanes ? Bits{0} : ~Bits{0} << (n * kBitsPerLane);
}

/* Lanes holding one of the five markup characters: '"' alone, '&' and
 * '\'' (0x26, 0x27) as one, '<' and '>' (0x3c, 0x3e) as one. */
inline Mask markup(Lanes v) {
  return (v == '"') | ((v | 1) == '\'') | ((v | 2) == '>');
}

/* Lanes that need a look of their own: anything but printable ASCII, and
 * the markup characters. Adding one takes printable ASCII to 0x21-0x7f and
 * everything else (controls, DEL, bytes from 0x80) below 0x21 as signed. */
inline Mask odd(Lanes v) {
  const auto shifted = reinterpret_cast<SignedLanes>(v + 1);
  return (shifted < 0x21) | markup(v);
}

/* The top bit of each lane, as bits: lanes from 0x80 up. */
inline Bits high_bits(Lanes v) {
#if defined(__SSE2__)
  return static_cast<Bits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v)));
#else
  return bits_of(reinterpret_cast<SignedLanes>(v) < 0);
#endif
}

/* v - c in each lane, or 0 where that would go below 0. */
inline Lanes saturating_sub(Lanes v, guint8 c) {
#if defined(__SSE2__)
  return reinterpret_cast<Lanes>(_mm_subs_epu8(
      reinterpret_cast<__m128i>(v), _mm_set1_epi8(static_cast<char>(c))));
#elif defined(XMLTAG_NEON_MASKS)
  return reinterpret_cast<Lanes>(
      vqsubq_u8(reinterpret_cast<uint8x16_t>(v), vdupq_n_u8(c)));
#else
  const Lanes below = reinterpret_cast<Lanes>(v < c);
  return (v - c) & ~below;
#endif
}

/* The three bytes before each lane: loaded from the text where they are
 * in it, and zero (ASCII, so leading nothing) before its start. */
struct Context {
  Lanes prev1, prev2, prev3;
};

inline Context context(const gchar *text, gsize at) {
  if (G_LIKELY(at >= 3))
    return {load(text + at - 1), load(text + at - 2), load(text + at - 3)};
  gchar padded[3 + kLanes] = {};
  std::memcpy(padded + 3 - at, text, at + kLanes);
  return {load(padded + 2), load(padded + 1), load(padded)};
}

/* Checks the UTF-8 of a block, given the bytes before its lanes: returns
 * the lanes of ill-formed UTF-8, and sets *c1 to those holding the second
 * byte of U+0080 to U+0084 or U+0086 to U+009F.
 *
 * Ill-formed: a continuation byte where none is due, or none where one
 * is; a lead byte that is never used (C0, C1, F5 to FF), found in the lane
 * after it; the second byte of an overlong form, a surrogate or a value
 * above U+10FFFF. A continuation is due after a lead of two bytes or more
 * (C0 up), two after one of three or more (E0 up), three after one of four
 * (F0 up): subtracting 0x40, 0x60 and 0x70 leaves the top bit set just
 * where they are. The leads that need more than that (C0 to C2, E0, ED to
 * FF) are rare in most text, and looked at only where there. */
inline Bits check_utf8(Lanes v, const Context &c, Bits *c1) {
  const Bits continuation = bits_of(reinterpret_cast<SignedLanes>(v) <
                                    static_cast<gint8>(-64)); /* 0x80-0xbf */
  const Bits due =
      high_bits(saturating_sub(c.prev1, 0x40) | saturating_sub(c.prev2, 0x60) |
                saturating_sub(c.prev3, 0x70));
  Bits bad = continuation ^ due;
  *c1 = 0;
  const Lanes lead = c.prev1;
  const Mask c0_c1 = (lead & 0xfe) == 0xc0, c2 = lead == 0xc2,
             e0 = lead == 0xe0, from_ed = saturating_sub(lead, 0xec) != 0;
  if (G_UNLIKELY(bits_of(c0_c1 | c2 | e0 | from_ed) != 0)) {
    const Mask ed = lead == 0xed, f0 = lead == 0xf0, f4 = lead == 0xf4;
    const Mask unused = c0_c1 | (saturating_sub(lead, 0xf4) != 0);
    const Mask from_a0 = saturating_sub(v, 0x9f) != 0;
    const Mask from_90 = saturating_sub(v, 0x8f) != 0;
    bad |= bits_of(unused | (e0 & ~from_a0) | (ed & from_a0) | (f0 & ~from_90) |
                   (f4 & from_90));
    *c1 = bits_of(c2 & ~from_a0 & (v != 0x85));
  }
  return bad;
}

/* Whether the len >= 3 bytes at text end inside a sequence: a lead byte
 * with fewer continuation bytes after it than it needs. */
inline bool ends_inside_sequence(const gchar *text, gsize len) {
  const auto *end = reinterpret_cast<const guchar *>(text) + len;
  return end[-1] >= 0xc0 || end[-2] >= 0xe0 || end[-3] >= 0xf0;
}

/* The markup characters' entities, four to six bytes. */
struct Entity {
  guint8 len;
  char text[7];
};

inline const Entity &entity(guchar c) {
  static constexpr Entity kAmp{5, "&amp;"}, kLt{4, "&lt;"}, kGt{4, "&gt;"},
      kApos{6, "&apos;"}, kQuot{6, "&quot;"};
  switch (c) {
  case '&':
    return kAmp;
  case '<':
    return kLt;
  case '>':
    return kGt;
  case '\'':
    return kApos;
  default:
    return kQuot;
  }
}

/* Up to sixteen bytes, inline, in two overlapping moves rather than
 * through a call.
 *
 * GCC 12 at -O3 warns of an impossible size for the runs between markup
 * characters (lanes come in order, so a run is never negative). */
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
inline void put_short(gchar *out, const gchar *bytes, gsize n) {
  if (n >= 8) {
    guint64 head, tail;
    std::memcpy(&head, bytes, 8);
    std::memcpy(&tail, bytes + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4) {
    guint32 head, tail;
    std::memcpy(&head, bytes, 4);
    std::memcpy(&tail, bytes + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else {
    for (gsize i = 0; i < n; ++i)
      out[i] = bytes[i];
  }
}

/* Most pieces are a few bytes long: those go through put_short(), longer
 * ones through a call. */
inline gchar *put(gchar *out, const gchar *bytes, gsize n) {
  if (n <= kLanes)
    put_short(out, bytes, n);
  else
    std::memcpy(out, bytes, n);
  return out + n;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

/* Writes the escaped text. Room for kWidest bytes per input byte is the
 * caller's to provide. */
struct Writer {
  gchar *out;

  void block(Lanes v) {
    std::memcpy(out, &v, kLanes);
    out += kLanes;
  }
  void copy(const gchar *bytes, gsize n) {
    out = put(out, bytes, n);
  }
  void markup(guchar c) {
    /* Two overlapping four-byte moves write the four to six bytes exactly. */
    const Entity &e = entity(c);
    std::memcpy(out, e.text, 4);
    std::memcpy(out + e.len - 4, e.text + e.len - 4, 4);
    out += e.len;
  }
  /* The lead byte C2 has just been copied: the pair becomes "&#x80;". */
  void c1(guchar c) {
    static constexpr char kHex[] = "0123456789abcdef";
    gchar *at = out - 1;
    std::memcpy(at, "&#x", 3);
    at[3] = kHex[c >> 4];
    at[4] = kHex[c & 0xf];
    at[5] = ';';
    out = at + 6;
  }
};

/* Counts what escaping adds to the input's length. In 64 bits, so that no
 * 32-bit sum can wrap: a byte adds at most five. */
struct Counter {
  guint64 added = 0;

  void block(Lanes) {}
  void copy(const gchar *, gsize) {}
  void markup(guchar c) {
    added += entity(c).len - 1u;
  }
  void c1(guchar) {
    added += 6 - 2;
  }
};

/* What the engine knows while it walks one text. */
struct Walk {
  const gchar *text;
  int utf8 = -1; /* whether GLib leaves well-formed UTF-8 to us; -1: unasked */
  /* Where the last block with bytes from 0x80 up ended, 0 if none had
   * any: a block there without any must not find a sequence left open
   * before it. */
  gsize high_end = 0;

  bool utf8_allowed() {
    if (utf8 < 0)
      utf8 = utf8_rule_known() ? 1 : 0;
    return utf8 != 0;
  }

  /* Whether the ASCII from at on cuts off a sequence. */
  bool cut_off_at(gsize at) const {
    return high_end != 0 && at == high_end && ends_inside_sequence(text, at);
  }
};

/* The lanes first to end - 1 of the block at text + at, holding v, of which
 * odd_lanes are odd: written with their markup characters and C1 controls
 * escaped; false, at once, for anything GLib must escape. */
template <typename Out>
bool escape_block(Out &out, Walk &walk, const gchar *block, gsize at, Lanes v,
                  Bits odd_lanes, gsize first, gsize end) {
  const Bits lanes = lanes_from(first) & ~lanes_from(end);
  Bits expand = bits_of(markup(v)) & lanes;
  const Bits high = high_bits(v) & lanes;
  /* The rest are below a space or DEL: only tab, line feed and carriage
   * return are the library's. */
  for (Bits other = odd_lanes & lanes & ~expand & ~high; other != 0;
       other &= other - 1) {
    const char c = block[first_lane(other)];
    if (c != '\t' && c != '\n' && c != '\r')
      return false;
  }
  if (high != 0) {
    if (!walk.utf8_allowed())
      return false;
    walk.high_end = at + kLanes;
    /* Lanes past the end count too: in short text they are the spaces that
     * show a sequence cut off. */
    Bits c1;
    if (check_utf8(v, context(walk.text, at), &c1) & lanes_from(first))
      return false;
    expand |= c1 & lanes;
  } else if (walk.cut_off_at(at + first)) {
    return false;
  }
  if (expand == 0 && first == 0 && end == kLanes) {
    out.block(v);
    return true;
  }
  gsize from = first;
  while (expand != 0) {
    const gsize lane = first_lane(expand);
    expand &= expand - 1;
    out.copy(block + from, lane - from);
    const auto c = static_cast<guchar>(block[lane]);
    if (c < 0x80)
      out.markup(c);
    else
      out.c1(c);
    from = lane + 1;
  }
  out.copy(block + from, end - from);
  return true;
}

/* The 4 to 15 bytes at p as one block, some of them twice and any lanes
 * left over spaces: enough to tell whether any of them needs a look of its
 * own. Built from two overlapping loads. */
inline Lanes load_short(const gchar *p, gsize n) {
  using Halves = guint64 __attribute__((vector_size(16)));
  guint64 low, high;
  if (n >= 8) {
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + n - 8, 8);
  } else {
    guint32 head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    /* Lane order does not matter for this test: any odd lane counts. */
    low = head | static_cast<guint64>(tail) << 32;
    high = 0x2020202020202020u;
  }
  return reinterpret_cast<Lanes>(Halves{low, high});
}

/* Text shorter than a block: most of it needs nothing; the rest is walked
 * as one block, copied to the start of a buffer of spaces, so that every
 * lane is in order and a sequence cut off by the end meets a space. */
template <typename Out>
bool escape_short(Out &out, const gchar *text, gsize len) {
  if (len >= 4 && bits_of(odd(load_short(text, len))) == 0) {
    out.copy(text, len);
    return true;
  }
  if (len == 0)
    return true;
  /* Filled in whole stores, the text in at most two overlapping moves. */
  gchar padded[4 + kLanes];
  const guint32 zeros = 0;
  const Lanes spaces = Lanes{} + ' ';
  std::memcpy(padded, &zeros, 4);
  std::memcpy(padded + 3, &spaces, kLanes);
  put_short(padded + 3, text, len);
  Walk walk{padded};
  const Lanes v = load(padded + 3);
  return escape_block(out, walk, padded + 3, 3, v, bits_of(odd(v)), 0, len);
}

/* Escapes the len bytes at text into out; false, having written part of
 * them and read no further, at the first that GLib must escape. */
template <typename Out> bool escape(Out &out, const gchar *text, gsize len) {
  if (len < kLanes)
    return escape_short(out, text, len);
  Walk walk{text};
  gsize at = 0;
  for (; at + kLanes <= len; at += kLanes) {
    const Lanes v = load(text + at);
    const Bits odd_lanes = bits_of(odd(v));
    if (G_LIKELY(odd_lanes == 0)) {
      if (G_UNLIKELY(walk.cut_off_at(at)))
        return false;
      out.block(v);
    } else if (!escape_block(out, walk, text + at, at, v, odd_lanes, 0,
                             kLanes)) {
      return false;
    }
  }
  if (at < len) {
    /* The block that ends with the text: only its lanes not seen before
     * count. */
    const gsize last = len - kLanes;
    const gsize seen = at - last;
    const Lanes v = load(text + last);
    const Bits odd_lanes = bits_of(odd(v)) & lanes_from(seen);
    if (G_LIKELY(odd_lanes == 0)) {
      if (G_UNLIKELY(walk.cut_off_at(at)))
        return false;
      out.copy(text + at, len - at);
    } else if (!escape_block(out, walk, text + last, last, v, odd_lanes, seen,
                             kLanes)) {
      return false;
    }
  }
  return !(walk.high_end != 0 && ends_inside_sequence(text, len));
}

} // namespace engine

/* Writes the len bytes at text escaped, at out, in one pass: out has room
 * for kWidest bytes per input byte. Returns the end, or nullptr at the
 * first byte that GLib must escape, having then written part of the text. */
inline gchar *escape(gchar *out, const gchar *text, gsize len) {
  engine::Writer writer{out};
  return engine::escape(writer, text, len) ? writer.out : nullptr;
}

} // namespace xmltag

#endif /* XMLTAG_ESCAPE_H */
