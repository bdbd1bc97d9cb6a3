/* xmltag - the escaping engine: values and text escaped byte for byte as
 * g_markup_escape_text() escapes them, sixteen bytes at a time.
 *
 * SPDX-License-Identifier: MIT
 *
 * Internal to the library. This header holds the rule and the test of the
 * running GLib against it, the one place that chooses how a block is
 * classified and stored (SSE2, NEON or portable), the budget that keeps
 * the writes into spare capacity inside the buffer, and the one walk over
 * a text: it
 * finds the text's end and the bytes that change together, block by
 * block, and hands what it finds to a writer. The writers are here too:
 * one that writes into spare capacity nobody measured, testing the room
 * before every block; one that writes exactly what was measured; and one
 * that measures. escape.cpp holds the test of a text under a GLib whose
 * rule is not known.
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

#include <cstddef>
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

/* What every call runs: inline at -O2 as well, where GCC would otherwise
 * keep the walk and the writers out of line (a call per value). */
#define XMLTAG_INLINE inline __attribute__((always_inline))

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

/* Whether the len bytes at text are all printable ASCII, tab, line feed
 * or carriage return: what the library escapes itself under any GLib. */
bool plain_under_any_glib(const gchar *text, gsize len);

namespace engine {

constexpr gsize kLanes = 16;

/* The block of kLanes bytes, aligned to kLanes, that holds p: it never
 * crosses into another page. */
XMLTAG_INLINE const gchar *block_of(const gchar *p) {
  return reinterpret_cast<const gchar *>(reinterpret_cast<guintptr>(p) &
                                         ~guintptr{kLanes - 1});
}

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
XMLTAG_INLINE void put_short(gchar *out, const gchar *bytes, gsize n) {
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
  } else if (n >= 2) {
    guint16 head, tail;
    std::memcpy(&head, bytes, 2);
    std::memcpy(&tail, bytes + n - 2, 2);
    std::memcpy(out, &head, 2);
    std::memcpy(out + n - 2, &tail, 2);
  } else if (n == 1) {
    *out = *bytes;
  }
}

/* Most pieces are a few bytes long: those go through put_short(), longer
 * ones through a call. */
XMLTAG_INLINE gchar *put(gchar *out, const gchar *bytes, gsize n) {
  if (n <= kLanes)
    put_short(out, bytes, n);
  else
    std::memcpy(out, bytes, n);
  return out + n;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

/* The lanes of a block that need a look of their own, as bits, lane 0
 * lowest: the terminator and the other bytes below 0x20, the five markup
 * characters, 7F and C2 (look()); or the terminator alone (nul()). Tab,
 * line feed and carriage return may be among the first, and with SSE2 '#'
 * (the walk copies them); nothing else is.
 *
 * A block is read whole, from its first lane to its last, though the text
 * may start after its first lane and end before its last: the walk reads
 * only the blocks from the one that holds the text's first byte to the one
 * that holds its terminator, so every byte read lies on a page that holds
 * part of the text, and the lanes outside the text are masked off or come
 * after the terminator. AddressSanitizer would report those lanes as
 * outside the input, and ThreadSanitizer those of a freed neighbour as a
 * use after free, so the load alone is kept out of their instrumentation;
 * the guard-page tests (tests/boundary_test.cpp) put every input against
 * unreadable memory on either side instead. Valgrind's memcheck lets the
 * load reach bytes no allocation holds (its partial loads), marks them
 * undefined, and follows their definedness lane by lane through the
 * compares, the mask and the count of trailing zeros: no decision of the
 * walk depends on a lane past the terminator. The portable classification
 * reads byte by byte and stops at the terminator. */
#define XMLTAG_UNINSTRUMENTED                                                  \
  __attribute__((no_sanitize_address, no_sanitize_thread))
#if defined(XMLTAG_ENGINE_SSE2)
using Bits = guint32;
constexpr int kBitsPerLane = 1;
using Vector = __m128i;

XMLTAG_UNINSTRUMENTED inline Vector load(const gchar *block) {
  return _mm_load_si128(reinterpret_cast<const __m128i *>(block));
}

XMLTAG_INLINE Bits look(Vector v, const gchar *) {
  const auto is = [&](__m128i lanes, char c) {
    return _mm_cmpeq_epi8(lanes, _mm_set1_epi8(c));
  };
  /* Below 0x20: the unsigned minimum with 0x1f is the lane itself. */
  const __m128i below_space =
      _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v);
  /* '"', '&' and '\'' (0x22, 0x26, 0x27) as one, with '#' (0x23), which
   * the walk copies: the four differ in bits 0 and 2 alone, and three
   * compares would cost more than the rare '#'. '<' and '>' (0x3c, 0x3e)
   * as one. */
  const __m128i m = below_space | is(v, 0x7f) | is(v, static_cast<char>(0xc2)) |
                    is(v | _mm_set1_epi8(5), '\'') |
                    is(v | _mm_set1_epi8(2), '>');
  return static_cast<Bits>(_mm_movemask_epi8(m));
}

XMLTAG_INLINE Bits nul(Vector v, const gchar *) {
  return static_cast<Bits>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

/* A block held for runs of its lanes: SSE2 shifts lanes only by
 * constants, so the block goes through memory, once however many runs are
 * taken from it. store() stores the lanes from `from` on at out as one
 * block; the lanes read past it are stored past the run, where nothing is
 * kept. */
struct Lanes {
  alignas(16) gchar bytes[2 * kLanes];

  XMLTAG_INLINE Lanes(Vector v, const gchar *) {
    _mm_store_si128(reinterpret_cast<__m128i *>(bytes), v);
  }
  XMLTAG_INLINE void store(gchar *out, gsize from, gsize) const {
    _mm_storeu_si128(
        reinterpret_cast<__m128i *>(out),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + from)));
  }
};

XMLTAG_INLINE void store_block(gchar *out, Vector v, const gchar *) {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
}

/* How many bytes Lanes::store() stores for a run of n lanes. */
constexpr gsize stored_by_lanes(gsize) {
  return kLanes;
}
#elif defined(XMLTAG_ENGINE_NEON)
/* Four bits a lane: narrowing each lane to its middle four bits is the
 * cheapest way from a vector to a general register. */
using Bits = guint64;
constexpr int kBitsPerLane = 4;
using Vector = uint8x16_t;

XMLTAG_UNINSTRUMENTED inline Vector load(const gchar *block) {
  return vld1q_u8(reinterpret_cast<const guint8 *>(block));
}

XMLTAG_INLINE Bits bits_of(uint8x16_t m) {
  const uint8x8_t narrowed = vshrn_n_u16(vreinterpretq_u16_u8(m), 4);
  return vget_lane_u64(vreinterpret_u64_u8(narrowed), 0);
}

/* One bit per group of bytes: the group's high nibbles in the first
 * table, its low nibbles in the second; a lane needs a look when its two
 * nibbles share a bit. Exact: tab, line feed and carriage return are not
 * looked at. */
XMLTAG_INLINE Bits look(Vector v, const gchar *) {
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

XMLTAG_INLINE Bits nul(Vector v, const gchar *) {
  return bits_of(vceqzq_u8(v));
}

/* A block held for runs of its lanes. store() stores the lanes from
 * `from` on at out as one block, moved down by a lookup with the indices
 * from, from + 1, ...: one row of a table per shift, which costs fewer
 * instructions than making the row. */
struct Lanes {
  Vector v;

  XMLTAG_INLINE Lanes(Vector block, const gchar *) : v(block) {}
  XMLTAG_INLINE void store(gchar *out, gsize from, gsize) const {
    struct Shifts {
      guint8 index[kLanes][kLanes];
      constexpr Shifts() : index{} {
        for (gsize f = 0; f < kLanes; ++f)
          for (gsize i = 0; i < kLanes; ++i)
            index[f][i] = static_cast<guint8>(f + i);
      }
    };
    static constexpr Shifts kShifts;
    vst1q_u8(reinterpret_cast<guint8 *>(out),
             vqtbl1q_u8(v, vld1q_u8(kShifts.index[from])));
  }
};

XMLTAG_INLINE void store_block(gchar *out, Vector v, const gchar *) {
  vst1q_u8(reinterpret_cast<guint8 *>(out), v);
}

constexpr gsize stored_by_lanes(gsize) {
  return kLanes;
}
#else
/* One byte at a time through a table: plain, the same on either byte
 * order, and never past the terminator. The block is not loaded; the
 * lanes are read where they lie. */
using Bits = guint32;
constexpr int kBitsPerLane = 1;
using Vector = const gchar *;

inline Vector load(const gchar *block) {
  return block;
}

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

/* The lanes from `from` on, up to the terminator. */
inline Bits look(Vector block, const gchar *from) {
  static constexpr LookTable kTable;
  Bits bits = 0;
  for (gsize i = static_cast<gsize>(from - block); i < kLanes; ++i) {
    const auto c = static_cast<guchar>(block[i]);
    bits |= Bits{kTable.look[c]} << i;
    if (c == 0)
      break;
  }
  return bits;
}

inline Bits nul(Vector block, const gchar *from) {
  for (gsize i = static_cast<gsize>(from - block); i < kLanes; ++i)
    if (block[i] == '\0')
      return Bits{1} << i;
  return 0;
}

/* A block held for runs of its lanes: where it lies. store() stores the
 * lanes from..to, exactly. */
struct Lanes {
  const gchar *block;

  inline Lanes(Vector, const gchar *bytes) : block(bytes) {}
  inline void store(gchar *out, gsize from, gsize to) const {
    put_short(out, block + from, to - from);
  }
};

inline void store_block(gchar *out, Vector, const gchar *bytes) {
  std::memcpy(out, bytes, kLanes);
}

constexpr gsize stored_by_lanes(gsize n) {
  return n;
}
#endif

/* The most Lanes::store() and store_block() write: one block. */
constexpr gsize kStoreMost = kLanes;

/* The lowest lane whose bit is set. */
XMLTAG_INLINE gsize first_lane(Bits bits) {
  return static_cast<gsize>(__builtin_ctzll(bits)) / kBitsPerLane;
}

/* The bits of lanes n and above. */
XMLTAG_INLINE Bits lanes_from(gsize n) {
  return n >= kLanes ? Bits{0} : ~Bits{0} << (n * kBitsPerLane);
}

/* The lowest bit of each lane: a mask that keeps one bit a lane, so that
 * bits & (bits - 1) clears the lowest lane. */
constexpr Bits one_bit_per_lane() {
  Bits bits = 0;
  for (gsize i = 0; i < kLanes; ++i)
    bits |= Bits{1} << (i * kBitsPerLane);
  return bits;
}

/* --- What a byte becomes. --- */

/* What a byte that needs a look becomes, up to kWidest bytes: its text,
 * its length, and how much further the rest of the block lands for it
 * (`grows`: the length less the bytes it takes). Eight bytes in all, so
 * that a writer with room to spare stores it with one move whatever its
 * length. */
struct Replacement {
  char text[kWidest];
  guint8 len;
  guint8 grows;
};

/* The replacement of the terminator and C2 marks them (kDecided): the
 * terminator ends the text, and what C2 becomes is decided by the byte
 * after it. */
constexpr guint8 kDecided = 0x80;

/* The replacement of every byte: the five markup characters' entities; a
 * reference for the controls and 7F; the byte itself for tab, line feed,
 * carriage return and every byte a classification hands on without need,
 * such as '#' under SSE2. Of C2 by the byte after it (after_c2): "&#x80;"
 * to "&#x9f;" for 80 to 9F but 85, taking both bytes; C2 as it is, taking
 * one, before any other byte. */
struct Replacements {
  Replacement of[256];
  Replacement after_c2[256];

  constexpr Replacements() : of{}, after_c2{} {
    for (int c = 0; c < 256; ++c) {
      set(of[c], c);
      set(after_c2[c], 0xc2);
    }
    of[0].grows = kDecided;
    of[0xc2].grows = kDecided;
    set(of['&'], "&amp;");
    set(of['<'], "&lt;");
    set(of['>'], "&gt;");
    set(of['\''], "&apos;");
    set(of['"'], "&quot;");
    for (int c = 1; c < 0x20; ++c)
      if (c != '\t' && c != '\n' && c != '\r')
        reference(of[c], c, 1);
    reference(of[0x7f], 0x7f, 1);
    for (int c = 0x80; c <= 0x9f; ++c)
      if (c != 0x85)
        reference(after_c2[c], c, 2);
  }

private:
  static constexpr void set(Replacement &r, int c) {
    r.text[0] = static_cast<char>(c);
    r.len = 1;
    r.grows = 0;
  }
  static constexpr void set(Replacement &r, const char *text) {
    r.len = 0;
    while (text[r.len] != '\0') {
      r.text[r.len] = text[r.len];
      ++r.len;
    }
    r.grows = static_cast<guint8>(r.len - 1);
  }
  /* "&#x1;" to "&#x9f;": lowercase hexadecimal, no leading zeros. */
  static constexpr void reference(Replacement &r, int c, int taken) {
    constexpr char kHex[] = "0123456789abcdef";
    r.text[0] = '&';
    r.text[1] = '#';
    r.text[2] = 'x';
    r.len = 3;
    if (c >= 0x10)
      r.text[r.len++] = kHex[c >> 4];
    r.text[r.len++] = kHex[c & 0xf];
    r.text[r.len++] = ';';
    r.grows = static_cast<guint8>(r.len - taken);
  }
};

XMLTAG_INLINE const Replacements &replacements() {
  static constexpr Replacements kReplacements;
  return kReplacements;
}

/* A replacement as the walk holds it: its eight bytes as one word, read
 * with one load, its lengths taken from the word by shifts (a struct of
 * bytes, GCC keeps in memory and reads byte by byte). */
using Word = guint64;
XMLTAG_INLINE Word word_of(const Replacement &r) {
  Word w;
  std::memcpy(&w, &r, sizeof w);
  return w;
}
/* The byte of w at offset i of the replacement, in either byte order. */
XMLTAG_INLINE guint byte_at(Word w, gsize i) {
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
  return static_cast<guint>(w >> (8 * i)) & 0xff;
#else
  return static_cast<guint>(w >> (8 * (sizeof w - 1 - i))) & 0xff;
#endif
}
XMLTAG_INLINE guint grows_of(Word w) {
  return byte_at(w, offsetof(Replacement, grows));
}
XMLTAG_INLINE guint len_of(Word w) {
  return byte_at(w, offsetof(Replacement, len));
}

/* The most any escape stores: a whole replacement. */
constexpr gsize kEscapeStore = sizeof(Replacement);
static_assert(sizeof(Replacement) == sizeof(Word),
              "a replacement is one eight-byte move, its text and lengths");
static_assert(kWidest < kDecided, "no replacement grows by kDecided");

/* --- The writers. --- */

/* The most one lane of a text becomes: kWidest bytes in a value, one in a
 * name. */
template <bool kEscape> constexpr gsize kLaneMost = kEscape ? kWidest : 1;
/* The most the block that holds the terminator advances: its terminator's
 * lane writes nothing. */
template <bool kEscape>
constexpr gsize kLastAdvance = (kLanes - 1) * (kLaneMost<kEscape>);
/* How far past where a block began its stores reach: a name's block is
 * one store; each store of a value's block starts after kLanes - 1 lanes
 * at most. */
constexpr gsize kAnyStore =
    kStoreMost > kEscapeStore ? kStoreMost : kEscapeStore;
template <bool kEscape>
constexpr gsize kBlockReach =
    kEscape ? kLastAdvance<kEscape> + kAnyStore : kStoreMost;

/* The room a walk tests before each block of a value: every lane written
 * as widely as any byte is, and one store past them, the engine's own
 * bound. It is 9 bytes more than the block's stores reach (checked below),
 * and after a text's last block it leaves 4 more than the text element's
 * end tag, written without a test of its own, needs (xmltag.cpp checks
 * that): a kBlockMost up to 4 smaller still writes no byte past the
 * buffer (the sweep passes), and 5 smaller fails that check. */
constexpr gsize kBlockMost = kLanes * kWidest + kStoreMost;

/* The room a walk tests before each block: room(kWalkRoom) leaves every
 * store of the block inside the buffer. */
template <bool kEscape>
constexpr gsize kWalkRoom = kEscape ? kBlockMost : kLanes;

/* The fixed markup a piece writes between the end of a walk and the next
 * test of the room or the terminator, beyond what the walk leaves
 * (kLeftAfterWalk): the start tag's finish after its name, "/>\n", less
 * the one byte a name's last block leaves. xmltag.cpp checks every run of
 * the layout against it, and that it is no more than the longest run
 * needs, so that each test of the room is as strict as its pieces. */
constexpr gsize kSlack = 2;
static_assert(kWalkRoom<true> + kSlack + 1 >= kBlockReach<true> &&
                  kWalkRoom<false> + kSlack + 1 >= kBlockReach<false>,
              "the room tested before a block covers every store of it");

/* What a walk that returned true leaves beyond kSlack: kWalkRoom less
 * what its last block advanced. */
template <bool kEscape>
constexpr gsize kLeftAfterWalk = kWalkRoom<kEscape> - kLastAdvance<kEscape>;

#if defined(XMLTAG_CHECK_STORES)
/* Stops the program: a store of the piece `what` ended `past` bytes after
 * the buffer. */
[[noreturn]] void stored_past_the_buffer(const char *what, gsize past);
#endif

/* What the writers that store share: the bytes that change, written at
 * out, each store first handed to Self::check(). */
template <typename Self> struct Writing {
  gchar *out;

  XMLTAG_INLINE explicit Writing(gchar *at) : out(at) {}

  /* Where the escape of a block places its pieces. */
  XMLTAG_INLINE gchar *here() const {
    return out;
  }
  XMLTAG_INLINE void go(gchar *to) {
    out = to;
  }

  XMLTAG_INLINE void byte(gchar c) {
    self().check(out, 1, "a byte");
    *out++ = c;
  }
  XMLTAG_INLINE void bytes(const gchar *text, gsize n) {
    self().check(out, n, "fixed markup");
    out = put(out, text, n);
  }

private:
  XMLTAG_INLINE Self &self() {
    return static_cast<Self &>(*this);
  }
};

/* Writes into spare capacity that was not measured, up to end, the last
 * byte of the buffer (the terminator's place). room(n) holds when n bytes
 * and kSlack after them fit before end: end - out >= n + kSlack. Before
 * each block a walk tests room(kWalkRoom), and each piece tests the room
 * for its own fixed runs where a walk does not (xmltag.cpp). Runs are
 * stored a block at a time, and whatever lies past the bytes advanced over
 * is overwritten later or not committed. When a test fails, nothing has
 * been committed: the caller falls back to measuring.
 *
 * In the builds that check their stores (XMLTAG_CHECK_STORES: the
 * sanitizer and fuzzing builds, scripts/configs.sh), each store is first
 * checked to end at or before end, and a store past it stops the program
 * with the name of the piece that made it. */
struct SpareWriter : Writing<SpareWriter> {
  gchar *end;

  /* Constructors, not aggregates with a base: those are C++17, and a
   * project that vendors the library may build it as C++14. */
  XMLTAG_INLINE SpareWriter(gchar *at, gchar *last)
      : Writing<SpareWriter>(at), end(last) {}

  XMLTAG_INLINE bool room(gsize n) const {
    return end - out >= static_cast<std::ptrdiff_t>(n + kSlack);
  }
  /* That n bytes stored at `at` end at or before end. */
  XMLTAG_INLINE void check(const gchar *at, gsize n, const char *what) const {
#if defined(XMLTAG_CHECK_STORES)
    const guintptr after = reinterpret_cast<guintptr>(at) + n;
    const guintptr limit = reinterpret_cast<guintptr>(end) + 1;
    if (G_UNLIKELY(after > limit))
      stored_past_the_buffer(what, after - limit);
#else
    (void)at;
    (void)n;
    (void)what;
#endif
  }
  /* The escape of a block (escape_lanes()) places each run and each
   * replacement by its lane: at lane0 + the lane. The lanes from..to at
   * lane0 + from. */
  XMLTAG_INLINE void run_at(gchar *lane0, const Lanes &held, const gchar *,
                            gsize from, gsize to) const {
    check(lane0 + from, stored_by_lanes(to - from), "a run of lanes");
    held.store(lane0 + from, from, to);
  }
  /* All eight bytes of r in one move: the bytes past its length are
   * overwritten later or not committed. */
  XMLTAG_INLINE void replace_at(gchar *at, Word r) const {
    check(at, sizeof r, "a replacement");
    std::memcpy(at, &r, sizeof r);
  }
  /* How many whole blocks fit with `reserve` bytes and kSlack left after
   * them: before the last of them, room(reserve + kLanes) holds. */
  XMLTAG_INLINE gsize blocks(gsize reserve) const {
    const std::ptrdiff_t left =
        end - out - static_cast<std::ptrdiff_t>(kSlack + reserve);
    return left > 0 ? static_cast<gsize>(left) / kLanes : 0;
  }
  /* A whole block, all sixteen lanes, that needs no look. */
  XMLTAG_INLINE void block(Vector v, const gchar *bytes) {
    check(out, kLanes, "a whole block");
    store_block(out, v, bytes);
    out += kLanes;
  }
};

/* Writes exactly the bytes a Counter measured, into room made for them. */
struct ExactWriter : Writing<ExactWriter> {
  XMLTAG_INLINE explicit ExactWriter(gchar *at) : Writing<ExactWriter>(at) {}
  XMLTAG_INLINE void check(const gchar *, gsize, const char *) const {}
  XMLTAG_INLINE bool room(gsize) const {
    return true;
  }
  XMLTAG_INLINE void run_at(gchar *lane0, const Lanes &, const gchar *block,
                            gsize from, gsize to) const {
    put(lane0 + from, block + from, to - from);
  }
  /* Exactly r's length: one byte, or two overlapping four-byte moves for
   * the four to six bytes of an entity or a reference. */
  XMLTAG_INLINE void replace_at(gchar *at, Word w) const {
    Replacement r;
    std::memcpy(&r, &w, sizeof r);
    if (r.len >= 4) {
      std::memcpy(at, r.text, 4);
      std::memcpy(at + r.len - 4, r.text + r.len - 4, 4);
    } else {
      *at = r.text[0];
    }
  }
  XMLTAG_INLINE gsize blocks(gsize) const {
    return G_MAXSIZE;
  }
  XMLTAG_INLINE void block(Vector, const gchar *bytes) {
    std::memcpy(out, bytes, kLanes);
    out += kLanes;
  }
};

/* Counts the bytes the writers would write. In 64 bits, so that no 32-bit
 * sum can wrap: a byte adds at most five. */
struct Counter {
  guint64 n = 0;

  XMLTAG_INLINE bool room(gsize) const {
    return true;
  }
  XMLTAG_INLINE gsize blocks(gsize) const {
    return G_MAXSIZE;
  }
  XMLTAG_INLINE void block(Vector, const gchar *) {
    n += kLanes;
  }
  XMLTAG_INLINE void byte(gchar) {
    ++n;
  }
  XMLTAG_INLINE void bytes(const gchar *, gsize len) {
    n += len;
  }
  /* Where the escape of a block places its pieces: the count so far. */
  XMLTAG_INLINE guint64 here() const {
    return n;
  }
  XMLTAG_INLINE void go(guint64 to) {
    n = to;
  }
  XMLTAG_INLINE void run_at(guint64, const Lanes &, const gchar *, gsize,
                            gsize) const {}
  XMLTAG_INLINE void replace_at(guint64, Word) const {}
};

/* The lanes from..to of the block (to - from bytes) at out, which goes on
 * past them. */
template <typename Out>
XMLTAG_INLINE void put_lanes(Out &out, const Lanes &held, const gchar *block,
                             gsize from, gsize to) {
  out.run_at(out.here() - from, held, block, from, to);
  out.go(out.here() + (to - from));
}

/* The block at `block` from lane `from` on, of which the lanes in `bits`
 * need a look, the first of them not the terminator: the runs between
 * them handed on and each such byte replaced, one after another, up to
 * the terminator or the block's end. Returns where the walk goes on in
 * the next block (lane 0, or lane 1 when a C2 pair in the last lane took
 * the next block's first byte), or kEnded. */
constexpr gsize kEnded = ~gsize{0};

/* The whole blocks a walk copies between two tests of the room. */
constexpr gsize kRound = 4;

template <typename Out>
XMLTAG_INLINE gsize escape_lanes(Out &out, Vector v, const gchar *block,
                                 gsize from, Bits bits) {
  const Lanes held(v, block);
  if (kBitsPerLane > 1)
    bits &= one_bit_per_lane();
  /* Where lane 0 of the block would be written: each run and replacement
   * lands at its lane plus lane0, and a replacement moves the rest of the
   * block on by what it grows. */
  auto lane0 = out.here() - from;
  do {
    const gsize at = first_lane(bits);
    out.run_at(lane0, held, block, from, at);
    Word r = word_of(replacements().of[static_cast<guchar>(block[at])]);
    from = at + 1;
    if (G_UNLIKELY(grows_of(r) & kDecided)) {
      /* The terminator's text is itself, as C2's is C2. */
      if (byte_at(r, 0) == 0) {
        out.go(lane0 + at);
        return kEnded;
      }
      /* C2: the byte after it is inside the text or its terminator, and
       * never needs a look of its own. */
      r = word_of(replacements().after_c2[static_cast<guchar>(block[at + 1])]);
      from = at + len_of(r) - grows_of(r);
    }
    out.replace_at(lane0 + at, r);
    lane0 += grows_of(r);
    bits &= bits - 1;
  } while (G_UNLIKELY(bits != 0));
  if (from < kLanes)
    out.run_at(lane0, held, block, from, kLanes);
  out.go(lane0 + (from < kLanes ? kLanes : from));
  return from > kLanes ? 1 : 0;
}

/* The one walk over a text: from text[0] to its terminator, in the aligned
 * blocks that hold it, written to out escaped (kEscape) or as it is. A
 * block with no lane to look at is handed on whole, and the whole blocks
 * after it as long as they need no look either; in a block with such
 * lanes, the runs between them are handed on and each such byte escaped,
 * up to the terminator. Returns false, having committed nothing, when out
 * has no room for a block. kRoomTested: the caller has tested the room
 * for the first block (kWalkRoom) already.
 *
 * A walk that returns true leaves kLeftAfterWalk and kSlack. */
template <bool kEscape, bool kRoomTested = false, typename Out>
XMLTAG_INLINE bool walk(Out &out, const gchar *text) {
  /* Inline in the measuring walks too, which GCC would otherwise leave a
   * call a block: growing strings measure every piece that grows them. */
  const auto classify =
      [](Vector v, const gchar *from) __attribute__((always_inline)) {
    return kEscape ? look(v, from) : nul(v, from);
  };
  const auto room = [&] { return G_LIKELY(out.room(kWalkRoom<kEscape>)); };
  const gchar *block = block_of(text);
  gsize from = static_cast<gsize>(text - block);
  if (!kRoomTested && !room())
    return false;
  for (;;) {
    const Vector v = load(block);
    const Bits bits = classify(v, block + from) & lanes_from(from);
    if (G_LIKELY(bits == 0)) {
      put_lanes(out, Lanes(v, block), block, from, kLanes);
      from = 0;
      block += kLanes;
      /* Four blocks a round, one test of the room for them: before each,
       * the room a walk tests before any block (kWalkRoom). Each block is
       * read only once the one before it is known to hold no terminator,
       * so that no read reaches a block past the text's: under memory
       * tagging, that block may belong to another allocation. The
       * terminator's block, the usual end of a value longer than a block,
       * is read once and ended here; a block with a byte to escape is
       * walked again by the loop. */
      for (gsize n = out.blocks(kWalkRoom<kEscape> - kLanes); n >= kRound;
           n -= kRound) {
        gsize clean = 0;
#pragma GCC unroll 4
        for (; clean < kRound; ++clean) {
          const gchar *at = block + clean * kLanes;
          const Vector next = load(at);
          const Bits next_bits = classify(next, at);
          if (next_bits != 0) {
            const gsize end = first_lane(next_bits);
            if (!kEscape || at[end] == '\0') {
              put_lanes(out, Lanes(next, at), at, 0, end);
              return true;
            }
            break;
          }
          out.block(next, at);
        }
        block += clean * kLanes;
        if (clean < kRound)
          break;
      }
    } else {
      const gsize at = first_lane(bits);
      if (G_LIKELY(!kEscape || block[at] == '\0')) {
        put_lanes(out, Lanes(v, block), block, from, at);
        return true;
      }
      from = escape_lanes(out, v, block, from, bits);
      if (from == kEnded)
        return true;
      block += kLanes;
    }
    if (!room())
      return false;
  }
}

} // namespace engine
} // namespace xmltag

#endif /* XMLTAG_ESCAPE_H */
