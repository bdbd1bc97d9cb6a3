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
 * escapes non-ASCII text by the rule above. */
bool utf8_rule_known();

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

/* Lanes holding a control character that only GLib may escape. */
inline Mask control(Lanes v) {
  const Mask kept = (v == '\t') | (v == '\n') | (v == '\r');
  return ((v < 0x20) & ~kept) | (v == 0x7f);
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

/* Lanes of ill-formed UTF-8, given the bytes before them: a continuation
 * byte where none is due or none where one is; a lead byte that is never
 * used (C0, C1, F5 to FF); the second byte of an overlong form, a surrogate
 * or a value above U+10FFFF. */
inline Mask ill_formed(Lanes v, const Context &c) {
  const Mask continuation = reinterpret_cast<SignedLanes>(v) <
                            static_cast<gint8>(-64); /* 0x80-0xbf */
  const Mask due = (c.prev1 >= 0xc0) | (c.prev2 >= 0xe0) | (c.prev3 >= 0xf0);
  const Mask unused = ((v & 0xfe) == 0xc0) | (v >= 0xf5);
  const Mask second =
      ((c.prev1 == 0xe0) & (v < 0xa0)) | ((c.prev1 == 0xed) & (v >= 0xa0)) |
      ((c.prev1 == 0xf0) & (v < 0x90)) | ((c.prev1 == 0xf4) & (v >= 0x90));
  return (continuation ^ due) | unused | second;
}

/* Lanes holding the second byte of U+0080 to U+0084 or U+0086 to U+009F,
 * in well-formed text. */
inline Mask c1_control(Lanes v, const Context &c) {
  return (c.prev1 == 0xc2) & (v < 0xa0) & (v != 0x85);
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

/* Most pieces are a few bytes long: copied inline, in two overlapping
 * moves, rather than through a call.
 *
 * GCC 12 at -O3 warns of an impossible size for the runs between markup
 * characters (lanes come in order, so a run is never negative). */
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
inline gchar *put(gchar *out, const gchar *bytes, gsize n) {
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
  bool non_ascii = false;
  /* The block before ended inside a sequence: this one must go on with it.
   * Only a block with bytes from 0x80 up can. */
  bool pending = false;

  bool utf8_allowed() {
    if (utf8 < 0)
      utf8 = utf8_rule_known() ? 1 : 0;
    return utf8 != 0;
  }
};

/* The lanes first to end - 1 of the block at text + at, holding v, one of
 * them at least odd: written with their markup characters and C1 controls
 * escaped; false, at once, for anything GLib must escape. */
template <typename Out>
bool escape_block(Out &out, Walk &walk, const gchar *block, gsize at, Lanes v,
                  gsize first, gsize end) {
  const Bits lanes = lanes_from(first) & ~lanes_from(end);
  if (bits_of(control(v)) & lanes)
    return false;
  Bits expand = bits_of(markup(v)) & lanes;
  if (bits_of(reinterpret_cast<SignedLanes>(v) < 0) & lanes) {
    if (!walk.utf8_allowed())
      return false;
    walk.non_ascii = true;
    walk.pending = ends_inside_sequence(block, kLanes);
    /* Lanes past the end count too: in short text they are the spaces that
     * show a sequence cut off. */
    const Context c = context(walk.text, at);
    if (bits_of(ill_formed(v, c)) & lanes_from(first))
      return false;
    expand |= bits_of(c1_control(v, c)) & lanes;
  } else if (walk.pending) {
    return false;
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
template <typename Out> bool escape_short(Out &out, Walk &walk, gsize len) {
  if (len >= 4 && bits_of(odd(load_short(walk.text, len))) == 0) {
    out.copy(walk.text, len);
    return true;
  }
  if (len == 0)
    return true;
  gchar padded[3 + kLanes];
  std::memset(padded, 0, 3);
  std::memset(padded + 3, ' ', kLanes);
  std::memcpy(padded + 3, walk.text, len);
  Walk inside = walk;
  inside.text = padded;
  const bool done =
      escape_block(out, inside, padded + 3, 3, load(padded + 3), 0, len);
  walk.utf8 = inside.utf8;
  return done;
}

/* Escapes the len bytes at text into out; false, having written part of
 * them and read no further, at the first that GLib must escape. */
template <typename Out> bool escape(Out &out, const gchar *text, gsize len) {
  Walk walk{text};
  if (len < kLanes)
    return escape_short(out, walk, len);
  gsize at = 0;
  for (; at + kLanes <= len; at += kLanes) {
    const Lanes v = load(text + at);
    if (G_LIKELY(bits_of(odd(v)) == 0)) {
      if (G_UNLIKELY(walk.pending))
        return false;
      out.block(v);
    } else if (!escape_block(out, walk, text + at, at, v, 0, kLanes))
      return false;
  }
  if (at < len) {
    /* The block that ends with the text: only its lanes not seen before
     * count. */
    const gsize last = len - kLanes;
    const gsize seen = at - last;
    const Lanes v = load(text + last);
    if (G_LIKELY((bits_of(odd(v)) & lanes_from(seen)) == 0)) {
      if (G_UNLIKELY(walk.pending))
        return false;
      out.copy(text + at, len - at);
    } else if (!escape_block(out, walk, text + last, last, v, seen, kLanes))
      return false;
  }
  return !(walk.non_ascii && ends_inside_sequence(text, len));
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
