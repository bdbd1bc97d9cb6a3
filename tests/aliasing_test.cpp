// Names, keys, values and text may point into the string being written:
// each is read as it stood when the call began, whether the call fits the
// spare capacity or the buffer must move, and whether or not the input ends
// at the string's own terminator, where the call's output begins. Every
// call must give the same text as the same call made with copies of its
// inputs.

#include "xmltag_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The examples a reader would try first, with their exact text.
TEST(InputsInsideTheString, ListValueEndingAtTheTerminator) {
  GString *s = g_string_new("vvvvv");
  gint depth = 0;
  ASSERT_TRUE(xml_tag_start_element(s, "e", &depth, TRUE, TRUE, FALSE, "k",
                                    s->str, NULL));
  EXPECT_EQ(Text(s), "vvvvv<e k=\"vvvvv\"/>");
  g_string_free(s, TRUE);
}

TEST(InputsInsideTheString, EveryListEntryFromTheStringAsItGrows) {
  // 63 bytes fill the first 64-byte buffer: the tag cannot fit, and the
  // buffer moves when it is appended.
  GString *s = g_string_new("a<b&c\"d");
  while (s->len + 1 < s->allocated_len)
    g_string_append_c(s, '.');
  const std::string before = Text(s);
  ASSERT_TRUE(xml_tag_start_element(s, s->str + 6, nullptr, TRUE, FALSE, TRUE,
                                    s->str + 4, s->str, s->str + 2, s->str + 1,
                                    s->str + s->len, s->str + 3, NULL));
  EXPECT_EQ(Text(s), before + "<" + before.substr(6) + " " + before.substr(4) +
                         "=\"a&lt;b&amp;c&quot;d" + before.substr(7) + "\" " +
                         before.substr(2) + "=\"&lt;b&amp;c&quot;d" +
                         before.substr(7) + "\" =\"&amp;c&quot;d" +
                         before.substr(7) + "\">\n");
  g_string_free(s, TRUE);
}

// One of the four functions that take strings, with its string inputs in
// order: the start tag takes a name and three key/value pairs.
struct StringCall {
  const char *name;
  size_t inputs;
  std::function<gboolean(GString *, const std::array<const char *, 7> &,
                         gint *)>
      call;
};

const StringCall kCalls[] = {
    {"StartElement", 7,
     [](GString *s, const std::array<const char *, 7> &in, gint *d) {
       return xml_tag_start_element(s, in[0], d, TRUE, FALSE, TRUE, in[1],
                                    in[2], in[3], in[4], in[5], in[6], NULL);
     }},
    {"KeyValueAttribute", 2,
     [](GString *s, const std::array<const char *, 7> &in, gint *) {
       xml_tag_append_key_value_attribute(s, in[0], in[1]);
       return TRUE;
     }},
    {"EndElement", 1,
     [](GString *s, const std::array<const char *, 7> &in, gint *d) {
       return xml_tag_end_element(s, in[0], d, TRUE);
     }},
    {"TextElement", 2,
     [](GString *s, const std::array<const char *, 7> &in, gint *d) {
       return xml_tag_text_element(s, in[0], in[1], d);
     }},
};

std::ostream &operator<<(std::ostream &os, const StringCall &c) {
  return os << c.name;
}

// What the string holds before the call: markup, UTF-8 and a control
// character, all of which the library escapes or copies itself.
const char *const kContents[] = {
    "plain <&> \"quoted\" 'single' text",
    "caf\xc3\xa9 & cr\xc3\xa8me \x01 <br>",
};

// Inputs taken from outside the string.
const char *const kOwnInputs[] = {"name", "k1", "v<1", "k2",
                                  "v&2",  "k3", "v\"3"};

enum class Room { Plenty, None };

// With room to spare, the spare capacity holds zeros, as fresh pages do: a
// call that wrote its output there and then read an input from the string
// would meet a terminator in it and write the wrong text, where in other
// bytes it could run to the end of the room and be saved by measuring.
GString *NewString(const std::string &content, Room room) {
  GString *s = g_string_sized_new(room == Room::Plenty ? 4096 : 0);
  g_string_append(s, content.c_str());
  if (room == Room::None)
    while (s->len + 1 < s->allocated_len)
      g_string_append_c(s, '.');
  std::memset(s->str + s->len, 0, s->allocated_len - s->len);
  return s;
}

// Where in the string an input starts.
enum class At { First, Middle, Last, Terminator };

size_t Offset(At at, size_t len) {
  switch (at) {
  case At::First:
    return 0;
  case At::Middle:
    return len / 2;
  case At::Last:
    return len - 1;
  default:
    return len;
  }
}

constexpr size_t kAll = SIZE_MAX;

// Runs the call once with input `which` (or every input) taken from the
// string at `at`, the others from outside it, and once with copies of the
// same bytes, and compares the strings and counters. With every input from
// the string, input i starts 3 * i bytes further on, wrapping round.
void ExpectSameAsWithCopies(const StringCall &c, const char *content, Room room,
                            At at, size_t which) {
  GString *s = NewString(content, room);
  const std::string before = Text(s);
  const size_t start = Offset(at, before.size());

  std::array<std::string, 7> copies;
  std::array<const char *, 7> aliased{}, copied{};
  for (size_t i = 0; i < c.inputs; ++i) {
    if (which == kAll || which == i) {
      const size_t offset =
          which == kAll ? (start + 3 * i) % (before.size() + 1) : start;
      aliased[i] = s->str + offset;
      copies[i] = s->str + offset;
    } else {
      aliased[i] = kOwnInputs[i];
      copies[i] = kOwnInputs[i];
    }
  }
  for (size_t i = 0; i < c.inputs; ++i)
    copied[i] = copies[i].c_str();

  gint depth = 2, expected_depth = 2;
  const gboolean result = c.call(s, aliased, &depth);

  GString *expected = g_string_new(before.c_str());
  const gboolean expected_result = c.call(expected, copied, &expected_depth);

  EXPECT_EQ(result, expected_result);
  EXPECT_EQ(Text(s), Text(expected));
  EXPECT_EQ(depth, expected_depth);
  EXPECT_LT(s->len, s->allocated_len);
  EXPECT_EQ(s->str[s->len], '\0');
  g_string_free(expected, TRUE);
  g_string_free(s, TRUE);
}

class EveryInputInsideTheString : public ::testing::TestWithParam<StringCall> {
};

// Each input alone from the string, then all of them at once, starting at
// its first byte, in the middle, at its last byte and at the terminator; in
// a string with room to spare and in one that must grow.
TEST_P(EveryInputInsideTheString, GivesTheTextOfCopies) {
  const StringCall &c = GetParam();
  for (const char *content : kContents)
    for (Room room : {Room::Plenty, Room::None})
      for (At at : {At::First, At::Middle, At::Last, At::Terminator})
        for (size_t which = 0; which <= c.inputs; ++which) {
          SCOPED_TRACE(std::string(content) + ", at " +
                       std::to_string(static_cast<int>(at)) + ", input " +
                       (which < c.inputs ? std::to_string(which) : "all") +
                       (room == Room::None ? ", growing" : ""));
          ExpectSameAsWithCopies(c, content, room, at,
                                 which < c.inputs ? which : kAll);
        }
}

INSTANTIATE_TEST_SUITE_P(Functions, EveryInputInsideTheString,
                         ::testing::ValuesIn(kCalls),
                         ::testing::PrintToStringParamName());

} // namespace
