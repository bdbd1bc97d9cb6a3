// Every call first writes straight into the string's spare capacity,
// testing the room before each block of its inputs and each run of fixed
// markup, and measures and grows the string when the room is short. GLib
// allocates a GString's buffer as exactly allocated_len bytes, so a test of
// the room that passes where it should not writes past the buffer: a heap
// overflow under ASan, an invalid write under valgrind. Each call is made
// here on strings whose spare capacity takes every value around those at
// which its tests change their answer, with names and values of every
// length around the blocks of sixteen bytes the engine reads and writes.
// It must append exactly its text, keep the text before it, and leave the
// string with the capacity GLib's appender gives a string made the same
// way for the same pieces: a start tag's opening, each attribute and its
// finish in turn, as the library grows it when it measures; any other
// call's text as one piece.
//
// The sample. The product of names, values, levels and rooms is too many
// calls; the sweep takes
//  - every name length from 1 to 80, and 100, 255 and 519, with values of
//    each class at the lengths around the block sizes (few_values); and the
//    names at those lengths and the long ones (few_names) with values of
//    each class at every length from 0 to 80 and plain values of 3 to 40
//    whole blocks;
//  - for an output of L bytes, every room from 0 to 300 and from L - 144 to
//    L + 160, and every third room in between. From L + 128 on every test
//    passes (none asks for room more than 128 bytes past the end of the
//    call's output); below, a test is made before each block, so that with
//    a short room whole blocks reach the buffer's end at every phase, which
//    every third room meets as well;
//  - each name and value at one level (none, 0, 1, 16 or 17: past 16 levels
//    the indentation is measured) and one alignment of the inputs (0 or 9
//    bytes into a block) in turn, so that every level and alignment meets
//    names and values of every length modulo 16; the calls without a value
//    at every level and alignment;
//  - a start tag with one attribute every other name and value, with three
//    every fifth: they write the attribute call's pair after the opening
//    that the start tags without one sweep.
// Built with XMLTAG_SWEEP_SAMPLE (the sampled. tests, which valgrind runs)
// the program takes fewer lengths, every room from L - 48 to L + 160 and
// every seventh below: 2 million calls, where the sweep makes 16 million.
//
// The inputs lie in buffers of their own, never inside the string: an
// input inside the string is always measured (tests/aliasing_test.cpp).

#include "xmltag_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

enum class Call { kStart, kAttribute, kFinish, kEnd, kText };

// One call and its flags. `pairs`: the attribute pairs of a start tag (the
// same key and value each time), 1 for an attribute and a text element: the
// calls with a value or text to sweep. The shape takes every `every`-th of
// the names and values.
struct Shape {
  const char *what;
  Call call;
  int pairs;
  gboolean close_tag, self_closing, newline, indent;
  size_t every;
};

const Shape kOpenStartTags[] = {
    {"start tag left open", Call::kStart, 0, FALSE, FALSE, FALSE, FALSE, 1},
    {"start tag left open, one attribute", Call::kStart, 1, FALSE, FALSE, FALSE,
     FALSE, 2},
    {"start tag left open, three attributes", Call::kStart, 3, FALSE, FALSE,
     FALSE, FALSE, 5},
};
const Shape kFinishedStartTags[] = {
    {"start tag \"/>\"", Call::kStart, 0, TRUE, TRUE, FALSE, FALSE, 1},
    {"start tag \"/>\\n\"", Call::kStart, 0, TRUE, TRUE, TRUE, FALSE, 1},
    {"start tag \">\"", Call::kStart, 0, TRUE, FALSE, FALSE, FALSE, 1},
    {"start tag \">\\n\"", Call::kStart, 0, TRUE, FALSE, TRUE, FALSE, 1},
};
const Shape kAttributes[] = {
    {"attribute", Call::kAttribute, 1, FALSE, FALSE, FALSE, FALSE, 1}};
const Shape kFinishes[] = {
    {"finish \">\"", Call::kFinish, 0, FALSE, FALSE, FALSE, FALSE, 1},
    {"finish \">\\n\"", Call::kFinish, 0, FALSE, FALSE, TRUE, FALSE, 1},
    {"finish \"/>\"", Call::kFinish, 0, FALSE, TRUE, FALSE, FALSE, 1},
    {"finish \"/>\\n\"", Call::kFinish, 0, FALSE, TRUE, TRUE, FALSE, 1},
};
const Shape kEndTags[] = {
    {"end tag", Call::kEnd, 0, FALSE, FALSE, FALSE, FALSE, 1},
    {"end tag indented", Call::kEnd, 0, FALSE, FALSE, FALSE, TRUE, 1},
};
const Shape kTextElements[] = {
    {"text element", Call::kText, 1, FALSE, FALSE, FALSE, FALSE, 1}};

// Values and text of each class are its unit repeated to the length. The
// C2 pairs start at odd offsets of the blocks, so that one in every block
// crosses into the next.
struct ValueClass {
  const char *what;
  const char *unit;
};
const ValueClass kClasses[] = {
    {"plain", "plain ASCII, "},
    {"all '", "'"},
    {"all &", "&"},
    {"all \"", "\""},
    {"C2 pairs", "\xc2\x80"},
    {"C0 controls", "\x01\x1f"},
};
const ValueClass &kPlain = kClasses[0];
const ValueClass &kC2 = kClasses[4];

const size_t kAlignments[] = {0, 9};
constexpr gint kNoLevel = -1;
const gint kLevels[] = {kNoLevel, 0, 1, 16, 17};
constexpr size_t kTurns = std::size(kLevels) * std::size(kAlignments);

std::vector<size_t> Range(size_t from, size_t to, size_t step = 1) {
  std::vector<size_t> r;
  for (size_t n = from; n <= to; n += step)
    r.push_back(n);
  return r;
}

std::vector<size_t> Join(std::vector<size_t> a, const std::vector<size_t> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Sample {
  std::vector<size_t> names, few_values; // every name, with these values
  std::vector<size_t> few_names, values; // and these names, with every value
  std::vector<size_t> long_plain;        // and long plain values
  size_t every_room_to;                  // every room up to this one,
  size_t below, above;                   // from L - below to L + above,
  size_t stride;                         // and every stride-th between
};

#if !defined(XMLTAG_SWEEP_SAMPLE)
const Sample kSample = {
    Join(Range(1, 80), {100, 255, 519}),
    {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 79, 80},
    {1, 15, 16, 17, 31, 32, 33, 47, 48, 79, 80, 100, 255, 519},
    Range(0, 80),
    Range(48, 640, 16),
    300,
    144,
    160,
    3};
#else
const Sample kSample = {Join(Range(1, 33), {47, 48, 80, 519}),
                        {0, 1, 15, 16, 17, 33, 80},
                        {1, 16, 17, 519},
                        Range(0, 48),
                        {48, 112, 640},
                        0,
                        48,
                        160,
                        7};
#endif

// The lengths of a name and of a value of a class, given to a call at a
// level and alignment of its own.
struct Input {
  size_t name_len;
  const ValueClass *cls; // nullptr: the call takes no value
  size_t value_len;
};

std::vector<Input> Inputs(const Shape &sh) {
  if (sh.call == Call::kFinish)
    return {{0, nullptr, 0}};
  std::vector<Input> inputs;
  if (sh.pairs == 0) {
    for (size_t n : kSample.names)
      inputs.push_back({n, nullptr, 0});
    return inputs;
  }
  const auto add = [&](size_t n, size_t len, const ValueClass &cls) {
    if (len > 0 || &cls == &kPlain)
      inputs.push_back({n, &cls, len});
  };
  const auto few = [](size_t len) {
    const auto &v = kSample.few_values;
    return std::find(v.begin(), v.end(), len) != v.end();
  };
  for (size_t n : kSample.names)
    for (size_t len : kSample.few_values)
      for (const ValueClass &cls : kClasses)
        add(n, len, cls);
  for (size_t n : kSample.few_names) {
    for (size_t len : kSample.values)
      for (const ValueClass &cls : kClasses)
        if (!few(len))
          add(n, len, cls);
    for (size_t len : kSample.long_plain)
      add(n, len, kPlain);
  }
  return inputs;
}

std::string Repeated(const std::string &unit, size_t len) {
  std::string s;
  while (s.size() < len)
    s += unit;
  s.resize(len);
  return s;
}

std::string Name(size_t len) {
  return Repeated("abcdefghijklmnopqrstuvwxyz-0123456789_.", len);
}

std::string Value(const Input &in, size_t align) {
  if (in.cls == nullptr)
    return "";
  const std::string pad = in.cls == &kC2 && align % 2 == 0 ? "a" : "";
  return Repeated(pad + Repeated(in.cls->unit, in.value_len), in.value_len);
}

// A copy of s whose first byte lies `align` bytes into an aligned block.
class Placed {
public:
  Placed(const std::string &s, size_t align)
      : blocks_((align + s.size()) / 16 + 2),
        at_(blocks_.data()->bytes + align) {
    std::memcpy(at_, s.c_str(), s.size() + 1);
  }
  const char *get() const {
    return at_;
  }

private:
  struct alignas(16) Block {
    char bytes[16];
  };
  std::vector<Block> blocks_;
  char *at_;
};

// What the call appends, piece by piece as it grows the string when it
// measures, written out from its parts.
std::vector<std::string> Pieces(const Shape &sh, const std::string &name,
                                const std::string &value, gint level) {
  const std::string indent(level > 0 ? 2 * static_cast<size_t>(level) : 0, ' ');
  const std::string finish =
      std::string(sh.self_closing ? "/>" : ">") + (sh.newline ? "\n" : "");
  const std::string attribute = " " + name + "=\"" + GlibEscaped(value) + "\"";
  switch (sh.call) {
  case Call::kStart: {
    std::vector<std::string> pieces{indent + "<" + name};
    pieces.insert(pieces.end(), static_cast<size_t>(sh.pairs), attribute);
    if (sh.close_tag)
      pieces.push_back(finish);
    return pieces;
  }
  case Call::kAttribute:
    return {attribute};
  case Call::kFinish:
    return {finish};
  case Call::kEnd:
    return {(sh.indent ? indent : "") + "</" + name + ">\n"};
  case Call::kText:
    return {indent + "<" + name + ">" + GlibEscaped(value) + "</" + name +
            ">\n"};
  }
  return {};
}

// The counter passed, and the one left: an end tag is indented by the
// lowered counter, so it is passed one level deeper.
gint CounterBefore(const Shape &sh, gint level) {
  return sh.call == Call::kEnd ? level + 1 : level;
}
gint CounterAfter(const Shape &sh, gint level) {
  const bool raises =
      (sh.call == Call::kStart && sh.close_tag) || sh.call == Call::kFinish;
  return raises && !sh.self_closing ? level + 1 : level;
}

gboolean Make(const Shape &sh, GString *s, const char *name, const char *value,
              gint *depth) {
  const char *key = name;
  switch (sh.call) {
  case Call::kStart:
    if (sh.pairs == 0)
      return xml_tag_start_element(s, name, depth, sh.close_tag,
                                   sh.self_closing, sh.newline, NULL);
    if (sh.pairs == 1)
      return xml_tag_start_element(s, name, depth, sh.close_tag,
                                   sh.self_closing, sh.newline, key, value,
                                   NULL);
    return xml_tag_start_element(s, name, depth, sh.close_tag, sh.self_closing,
                                 sh.newline, key, value, key, value, key, value,
                                 NULL);
  case Call::kAttribute:
    xml_tag_append_key_value_attribute(s, key, value);
    return TRUE;
  case Call::kFinish:
    xml_tag_append_end_element_tag(s, depth, sh.self_closing, sh.newline);
    return TRUE;
  case Call::kEnd:
    return xml_tag_end_element(s, name, depth, sh.indent);
  case Call::kText:
    return xml_tag_text_element(s, name, value, depth);
  }
  return FALSE;
}

// A string whose buffer GLib allocated, with `room` bytes of it spare
// after the terminator.
GString *WithRoom(size_t room) {
  static const std::string kBefore(16384, 'x');
  GString *s = g_string_sized_new(room);
  g_string_append_len(s, kBefore.data(),
                      static_cast<gssize>(s->allocated_len - 1 - room));
  return s;
}

// One call on a string with `room` bytes to spare, against GLib's
// appender given the pieces on a string made the same way. Returns what
// differs, or nothing.
std::string Check(const Shape &sh, size_t room, const Placed &name,
                  const Placed &value, gint level,
                  const std::vector<std::string> &pieces) {
  GString *s = WithRoom(room);
  GString *glib = WithRoom(room);
  const size_t before = s->len;
  for (const std::string &piece : pieces)
    g_string_append_len(glib, piece.data(), static_cast<gssize>(piece.size()));
  gint counter = CounterBefore(sh, level);
  gint *depth = level == kNoLevel ? nullptr : &counter;
  std::string failure;
  if (s->allocated_len - before - 1 != room) {
    failure = "GLib gave a buffer of " + std::to_string(s->allocated_len) +
              " bytes, which cannot leave the room";
  } else if (!Make(sh, s, name.get(), value.get(), depth)) {
    failure = "the call returned FALSE";
  } else if (s->len != glib->len ||
             std::memcmp(s->str, glib->str, s->len) != 0) {
    failure = s->len < before || std::memcmp(s->str, glib->str, before) != 0
                  ? "the text before was changed"
                  : "appended \"" + Text(s).substr(before) +
                        "\",\nexpected \"" + Text(glib).substr(before) + "\"";
  } else if (s->str[s->len] != '\0') {
    failure = "no terminator";
  } else if (s->allocated_len != glib->allocated_len) {
    failure = "allocated_len " + std::to_string(s->allocated_len) +
              ", GLib's appender gives " + std::to_string(glib->allocated_len);
  } else if (depth != nullptr && counter != CounterAfter(sh, level)) {
    failure = "counter left at " + std::to_string(counter);
  }
  g_string_free(s, TRUE);
  g_string_free(glib, TRUE);
  return failure;
}

// The rooms a call that appends `len` bytes is made with.
std::vector<size_t> Rooms(size_t len) {
  std::vector<size_t> rooms;
  for (size_t room = 0; room <= len + kSample.above; ++room)
    if (room <= kSample.every_room_to || room + kSample.below >= len ||
        room % kSample.stride == 0)
      rooms.push_back(room);
  return rooms;
}

// The call being made, for the report of a sanitizer that ends the
// process in it.
struct Current {
  const Shape *shape;
  size_t name_len;
  const ValueClass *cls;
  size_t value_len, align, room;
  gint level;
} current;

std::string Described(const Current &c) {
  std::string s = std::string(c.shape->what);
  if (c.shape->call != Call::kFinish)
    s += ", name of " + std::to_string(c.name_len);
  if (c.cls != nullptr)
    s += ", " + std::to_string(c.value_len) + " bytes of " + c.cls->what;
  return s + ", " +
         (c.level == kNoLevel ? "no counter"
                              : "level " + std::to_string(c.level)) +
         ", inputs " + std::to_string(c.align) + " bytes into a block, " +
         std::to_string(c.room) + " bytes of room";
}

#if defined(__SANITIZE_ADDRESS__)
const bool kReportsTheCall = [] {
  __sanitizer_set_death_callback([] {
    std::fprintf(stderr, "spare sweep: ended in the call: %s\n",
                 Described(current).c_str());
  });
  return true;
}();
#endif

// Every call of each shape, up to its first failure.
template <size_t N> void Sweep(const Shape (&shapes)[N]) {
  LogCapture log;
  size_t calls = 0;
  for (const Shape &sh : shapes) {
    const std::vector<Input> inputs = Inputs(sh);
    bool failed = false;
    for (size_t i = 0; i < inputs.size() && !failed; i += sh.every) {
      const Input &in = inputs[i];
      const size_t first = sh.pairs > 0 ? i / sh.every % kTurns : 0;
      const size_t last = sh.pairs > 0 ? first : kTurns - 1;
      for (size_t turn = first; turn <= last && !failed; ++turn) {
        const gint level = kLevels[turn % std::size(kLevels)];
        const size_t align = kAlignments[turn / std::size(kLevels)];
        const std::string name = Name(in.name_len), value = Value(in, align);
        const Placed placed_name(name, align), placed_value(value, align);
        const std::vector<std::string> pieces = Pieces(sh, name, value, level);
        size_t len = 0;
        for (const std::string &piece : pieces)
          len += piece.size();
        for (size_t room : Rooms(len)) {
          current = {&sh,   in.name_len, in.cls, in.value_len,
                     align, room,        level};
          ++calls;
          const std::string failure =
              Check(sh, room, placed_name, placed_value, level, pieces);
          if (!failure.empty()) {
            ADD_FAILURE() << Described(current) << ":\n" << failure;
            failed = true;
            break;
          }
        }
      }
    }
  }
  EXPECT_TRUE(log.messages().empty())
      << "unexpected log message: " << log.messages().front();
  ::testing::Test::RecordProperty("calls", std::to_string(calls));
}

TEST(SpareSweep, OpenStartTagsFitOrGrowLikeGlib) {
  Sweep(kOpenStartTags);
}
TEST(SpareSweep, FinishedStartTagsFitOrGrowLikeGlib) {
  Sweep(kFinishedStartTags);
}
TEST(SpareSweep, AttributesFitOrGrowLikeGlib) {
  Sweep(kAttributes);
}
TEST(SpareSweep, FinishesFitOrGrowLikeGlib) {
  Sweep(kFinishes);
}
TEST(SpareSweep, EndTagsFitOrGrowLikeGlib) {
  Sweep(kEndTags);
}
TEST(SpareSweep, TextElementsFitOrGrowLikeGlib) {
  Sweep(kTextElements);
}

} // namespace
