/* xmltag - the escaping engine: values and text escaped byte for byte as
 * g_markup_escape_text() escapes them, sixteen bytes at a time.
 *
 * SPDX-License-Identifier: MIT
 *
 * Internal to the library. This header holds the rule and the test of the
 * running GLib against it, the one place that chooses how a block is
 * classified (SSE2, NEON or portable), the length of a text (inline on
 * AArch64), and the pass that writes, inline, since it runs inside the
 * single reservation of every piece that holds escaped text. escape.cpp
 * holds what runs off that pass: measuring the escaped length, and the
 * test of a text under a GLib whose rule is not known.
 *
 * The rule, GLib's own since 2.59.2: the input is walked byte by byte and
 *  - '&', '<', '>', '\'' and '"' become "&amp;", "&lt;", "&gt;", "&apos;"
 *    and "&quot;";
 *  - the bytes 01 to 08, 0B, 0C, 0E to 1F and 7F become "&#x1;" to
 *    "&#x7f;" (lowercase hexadecimal, no leading zeros);
 *  - C2 followed, inside the text, by 80 to 84 or 86 to 9F: the pair
 *    becomes "&#x80;" to "&#x9f;";
 *  - every other byte is copied as it is, whether or not it is part of
 *    well-formed UTF-8.
 * Under a GLib whose rule is known (glib_rule_known()) the library writes
 * all of it itself. Under any other, a text with any byte but printable
 * ASCII, tab, line feed and carriage return goes whole to
 * g_markup_escape_text(); that test is the caller's.
 */
#ifndef XMLTAG_ESCAPE_H
#define XMLTAG_ESCAPE_H

#include <glib.h>

#include <cstring>

/* The one choice of how blocks are classified. XMLTAG_PORTABLE_ENGINE (the
 * CMake option of that name) forces the portable path on any machine, so
 * that it runs under the host's sanitizers and valgrind. */
#if defined(XMLTAG_PORTABLE_ENGINE)
#define XMLTAG_ENGINE_PORTABLE 1
#elif defined(__SSE2__)
#define XMLTAG_ENGINE_SSE2 1
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON) &&                           \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define XMLTAG_ENGINE_NEON 1
#include <arm_neon.h>
#else
#define XMLTAG_ENGINE_PORTABLE 1
#endif

namespace xmltag {

/* The widest a byte can become: "&apos;", "&quot;" and "&#x1f;". */
constexpr gsize kWidest = 6;

/* Whether the running GLib (not the one the library was built against)
 * escapes by the rule above: 2.60 to 2.90.
 *
 * Run: the canary (tests/canary_test.cpp: the library's own escaping,
 * forced on, against the running g_markup_escape_text() over every string
 * of one to three bytes, every scalar value at every lane, and every
 * control and C2 pair at every lane and across blocks) passed under GLib
 * 2.66.8 (Debian 11), 2.74.6 (Debian 12), 2.84.4 (Debian 13) and 2.90.1
 * (Debian unstable). Under 2.60.7, 2.62.6 and 2.64.6, built from their
 * release tags, the object built on Debian 12 wrote every escape itself
 * and matched GLib's on 51.9 million calls each. Under 2.58.3 it matched
 * only by handing GLib every text that is not plain: 2.58 copies '"' and
 * '<' raw after a stray lead byte such as C0 or E6, so the range cannot
 * start lower than 2.60.
 * Read only: GLib's escaping is the same code from 2.59.2 through 2.86.4
 * and 2.88.0; 2.86.5 and 2.88.1 bound the decoding of a C2 pair by the
 * length, which gives the same result for NUL-terminated text.
 * The range ends with the newest stable series the canary has passed; a
 * development series (odd minor) comes in only once it has been run.
 * Moving a bound: CONTRIBUTING.md, and the table of tests/glib_releases.h.
 *
 * Asked afresh for every value: the library keeps no state between calls,
 * and a value costs two loads and three comparisons more. */
inline bool glib_rule_known() {
  return glib_major_version == 2 && glib_minor_version >= 60 &&
         glib_minor_version <= 90;
}

/* The length the len bytes at text take escaped, or G_MAXSIZE if that
 * does not fit a gsize. text[len] must be readable (the terminator). */
gsize escaped_length(const gchar *text, gsize len);

/* Whether the len bytes at text are all printable ASCII, tab, line feed
 * or carriage return: what the library escapes itself under any GLib. */
bool plain_under_any_glib(const gchar *text, gsize len);

namespace engine {

constexpr gsize kLanes = 16;

/* The lanes of a block that need a look of their own, as bits, lane 0
 * lowest: the five markup characters, the bytes below 0x20 and 7F, and C2.
 * Tab, line feed and carriage return may be among them (the caller copies
 * them); nothing else is. */
#if defined(XMLTAG_ENGINE_SSE2)
using Bits = guint32;
constexpr int kBitsPerLane = 1;

inline Bits bits_of(__m128i m) {
  return static_cast<Bits>(_mm_movemask_epi8(m));
}

inline Bits look(__m128i v) {
  const auto is = [&](__m128i lanes, char c) {
    return _mm_cmpeq_epi8(lanes, _mm_set1_epi8(c));
  };
  /* Below 0x20: the unsigned minimum with 0x1f is the lane itself. */
  const __m128i below_space =
      _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v);
  /* '&' and '\'' (0x26, 0x27) as one, '<' and '>' (0x3c, 0x3e) as one. */
  const __m128i m = below_space | is(v, 0x7f) | is(v, static_cast<char>(0xc2)) |
                    is(v, '"') | is(v | _mm_set1_epi8(1), '\'') |
                    is(v | _mm_set1_epi8(2), '>');
  return bits_of(m);
}

inline Bits look_at(const gchar *p) {
  return look(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}
#elif defined(XMLTAG_ENGINE_NEON)
/* Four bits a lane: narrowing each lane to its middle four bits is the
 * cheapest way from a vector to a general register. */
using Bits = guint64;
constexpr int kBitsPerLane = 4;

/* One bit per group of bytes: the group's high nibbles in the first
 * table, its low nibbles in the second; a lane needs a look when its two
 * nibbles share a bit. Exact: tab, line feed and carriage return are not
 * looked at. */
inline Bits bits_of(uint8x16_t m) {
  const uint8x8_t narrowed = vshrn_n_u16(vreinterpretq_u16_u8(m), 4);
  return vget_lane_u64(vreinterpret_u64_u8(narrowed), 0);
}

inline Bits look(uint8x16_t v) {
  enum : guint8 {
    kFirstControls = 1, /* 00 to 0F but tab, line feed, carriage return */
    kOtherControls = 2, /* 10 to 1F */
    kMarkup2 = 4,       /* '"', '&', '\'' */
    kMarkup3 = 8,       /* '<', '>' */
    kDel = 16,
    kC = 32, /* C2 */
  };
  // clang-format off
  static constexpr guint8 kHigh[16] = {
      kFirstControls, kOtherControls, kMarkup2, kMarkup3, 0, 0, 0, kDel,
      0, 0, 0, 0, kC, 0, 0, 0};
  // clang-format on
  constexpr guint8 kAny = kFirstControls | kOtherControls;
  static constexpr guint8 kLow[16] = {
      kAny,                 /* 0 */
      kAny,                 /* 1 */
      kAny | kMarkup2 | kC, /* 2: '"', C2 */
      kAny,                 /* 3 */
      kAny,                 /* 4 */
      kAny,                 /* 5 */
      kAny | kMarkup2,      /* 6: '&' */
      kAny | kMarkup2,      /* 7: '\'' */
      kAny,                 /* 8 */
      kOtherControls,       /* 9: tab */
      kOtherControls,       /* A: line feed */
      kAny,                 /* B */
      kAny | kMarkup3,      /* C: '<' */
      kOtherControls,       /* D: carriage return */
      kAny | kMarkup3,      /* E: '>' */
      kAny | kDel,          /* F: DEL */
  };
  const uint8x16_t high = vqtbl1q_u8(vld1q_u8(kHigh), vshrq_n_u8(v, 4));
  const uint8x16_t low =
      vqtbl1q_u8(vld1q_u8(kLow), vandq_u8(v, vdupq_n_u8(15)));
  return bits_of(vtstq_u8(high, low));
}

inline Bits look_at(const gchar *p) {
  return look(vld1q_u8(reinterpret_cast<const guint8 *>(p)));
}
#else
/* One byte at a time through a table: plain, and the same on either byte
 * order. */
using Bits = guint32;
constexpr int kBitsPerLane = 1;

struct LookTable {
  guint8 look[256];
  constexpr LookTable() : look{} {
    for (int c = 0; c < 0x20; ++c)
      look[c] = 1;
    look['\t'] = look['\n'] = look['\r'] = 0;
    look['&'] = look['<'] = look['>'] = look['\''] = look['"'] = 1;
    look[0x7f] = look[0xc2] = 1;
  }
};

inline Bits look_at(const gchar *p) {
  static constexpr LookTable kTable;
  Bits bits = 0;
  for (gsize i = 0; i < kLanes; ++i)
    bits |= Bits{kTable.look[static_cast<guchar>(p[i])]} << i;
  return bits;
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

/* strlen(), inline on AArch64: names, keys and values are mostly shorter
 * than a block, and there a call to the C library's costs more than a
 * block does (the catalog takes 5 % fewer instructions). On x86-64 the C
 * library's is as cheap for short text and cheaper for long, so it stays.
 *
 * Reads whole aligned blocks, from the one holding text[0] to the one
 * holding the terminator: an aligned block never crosses into another
 * page, so every byte read past the terminator is on a page that holds
 * part of the text. AddressSanitizer would report those bytes as outside
 * the input, so this is kept out of its instrumentation; the guard-page
 * tests (tests/boundary_test.cpp) put every input against unreadable
 * memory on either side instead. */
#if defined(XMLTAG_ENGINE_NEON)
__attribute__((no_sanitize_address)) inline gsize length_of(const gchar *text) {
  const auto address = reinterpret_cast<guintptr>(text);
  const auto nul_bits = [](guintptr block) {
    return bits_of(
        vceqzq_u8(vld1q_u8(reinterpret_cast<const guint8 *>(block))));
  };
  guintptr block = address & ~guintptr{kLanes - 1};
  const Bits first = nul_bits(block) >> ((address - block) * kBitsPerLane);
  if (G_LIKELY(first != 0))
    return first_lane(first);
  Bits nul;
  do {
    block += kLanes;
    nul = nul_bits(block);
  } while (nul == 0);
  return static_cast<gsize>(block - address) + first_lane(nul);
}
#else
inline gsize length_of(const gchar *text) {
  return std::strlen(text);
}
#endif

/* Up to fifteen bytes, inline, in two overlapping moves rather than
 * through a call.
 *
 * GCC 12 at -O3 warns of an impossible size for the runs between bytes
 * that need a look (lanes come in order, so a run is never negative). */
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Warray-bounds"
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

/* Writes the escaped text. Room for kWidest bytes per input byte is the
 * caller's to provide. */
struct Writer {
  gchar *out;

  void block(const gchar *bytes) {
    std::memcpy(out, bytes, kLanes);
    out += kLanes;
  }
  void copy(const gchar *bytes, gsize n) {
    put_short(out, bytes, n);
    out += n;
  }
  void byte(guchar c) {
    *out++ = static_cast<gchar>(c);
  }
  void markup(guchar c) {
    /* Two overlapping four-byte moves write the four to six bytes exactly. */
    const Entity &e = entity(c);
    std::memcpy(out, e.text, 4);
    std::memcpy(out + e.len - 4, e.text + e.len - 4, 4);
    out += e.len;
  }
  /* "&#x1;" to "&#x9f;" in place of the `taken` bytes of the input. */
  void reference(guchar c, gsize taken) {
    static constexpr char kHex[] = "0123456789abcdef";
    (void)taken;
    std::memcpy(out, "&#x", 3);
    if (c >= 0x10) {
      out[3] = kHex[c >> 4];
      out[4] = kHex[c & 0xf];
      out[5] = ';';
      out += 6;
    } else {
      out[3] = kHex[c];
      out[4] = ';';
      out += 5;
    }
  }
};

/* Counts what escaping adds to the input's length. In 64 bits, so that no
 * 32-bit sum can wrap: a byte adds at most five. */
struct Counter {
  guint64 added = 0;

  void block(const gchar *) {}
  void copy(const gchar *, gsize) {}
  void byte(guchar) {}
  void markup(guchar c) {
    added += entity(c).len - 1u;
  }
  void reference(guchar c, gsize taken) {
    added += (c >= 0x10 ? 6u : 5u) - taken;
  }
};

/* Escapes the byte at p, one that needs a look, and returns how many bytes
 * it took: two for a C2 pair, one otherwise. p[1] is read only after C2,
 * and is then inside the text or its end (a terminator or, for short text,
 * padding that is not 80 to 9F). */
template <typename Out> inline gsize escape_byte(Out &out, const gchar *p) {
  const auto c = static_cast<guchar>(p[0]);
  if (c == 0xc2) {
    const auto next = static_cast<guchar>(p[1]);
    if (next >= 0x80 && next <= 0x9f && next != 0x85) {
      out.reference(next, 2);
      return 2;
    }
    out.byte(c);
    return 1;
  }
  if (c < 0x20 || c == 0x7f) {
    if (c == '\t' || c == '\n' || c == '\r')
      out.byte(c);
    else
      out.reference(c, 1);
    return 1;
  }
  out.markup(c);
  return 1;
}

/* The block at src + base, from src + pos on (pos >= base), up to
 * src + end (at most a block past base), whose lanes in `look` need a
 * look: written, and returns where the next block starts, one past end
 * when a C2 pair took the byte after it. */
template <typename Out>
inline gsize escape_lanes(Out &out, const gchar *src, gsize pos, gsize base,
                          Bits look, gsize end) {
  do {
    const gsize at = base + first_lane(look);
    out.copy(src + pos, at - pos);
    pos = at + escape_byte(out, src + at);
    look &= lanes_from(pos - base);
  } while (look != 0);
  if (pos < end) {
    out.copy(src + pos, end - pos);
    pos = end;
  }
  return pos;
}

/* Text shorter than a block, walked as one block copied to the start of a
 * buffer of spaces: every lane past the text is plain, and a C2 at its end
 * meets a space, as it would meet the terminator. (Classifying the text in
 * place, from two overlapping loads, measured no cheaper.) Empty text, as
 * in an empty attribute value, costs nothing. */
template <typename Out>
inline void escape_short(Out &out, const gchar *text, gsize len) {
  gchar padded[kLanes + 1];
  std::memset(padded, ' ', sizeof padded);
  put_short(padded, text, len);
  const Bits look = look_at(padded);
  if (G_LIKELY(look == 0))
    out.copy(text, len);
  else
    escape_lanes(out, padded, 0, 0, look, len);
}

/* Escapes the len bytes at text into out; text[len] must be readable. */
template <typename Out>
inline void escape(Out &out, const gchar *text, gsize len) {
  if (len < kLanes) {
    escape_short(out, text, len);
    return;
  }
  gsize pos = 0;
  const gsize last = len - kLanes;
  while (pos <= last) {
    const Bits look = look_at(text + pos);
    if (G_LIKELY(look == 0)) {
      out.block(text + pos);
      pos += kLanes;
    } else {
      pos = escape_lanes(out, text, pos, pos, look, pos + kLanes);
    }
  }
  if (pos < len) {
    /* The block that ends with the text: only its lanes from pos on. */
    const Bits look = look_at(text + last) & lanes_from(pos - last);
    if (G_LIKELY(look == 0))
      out.copy(text + pos, len - pos);
    else
      escape_lanes(out, text, pos, last, look, len);
  }
}

} // namespace engine

/* Writes the len bytes at text escaped, at out, in one pass, and returns
 * the end: out has room for kWidest bytes per input byte, and text[len]
 * is readable. */
inline gchar *escape(gchar *out, const gchar *text, gsize len) {
  engine::Writer writer{out};
  engine::escape(writer, text, len);
  return writer.out;
}

} // namespace xmltag

#endif /* XMLTAG_ESCAPE_H */
