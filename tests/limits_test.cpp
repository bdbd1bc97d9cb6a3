// The library at the limits of memory: the deepest level that is still
// indented (two gigabytes of spaces), and strings that cannot grow by what a
// call would add, which end the program as GLib's own appenders end it.
// These need gigabytes or end processes, so they run apart from the
// memory checker.

#include "xmltag.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr gint kDeepestIndented = 1073741823;
constexpr gsize kDeepestWidth = 2 * static_cast<gsize>(kDeepestIndented);

// Whether the string is the deepest indentation followed by exactly `tag`.
::testing::AssertionResult DeepestIndentThen(const GString *s,
                                             const std::string &tag) {
  if (s->len != kDeepestWidth + tag.size())
    return ::testing::AssertionFailure() << "length " << s->len;
  static const std::string kSpaces(1 << 16, ' ');
  for (gsize i = 0; i < kDeepestWidth; i += kSpaces.size()) {
    const gsize n = std::min<gsize>(kSpaces.size(), kDeepestWidth - i);
    if (std::memcmp(s->str + i, kSpaces.data(), n) != 0)
      return ::testing::AssertionFailure() << "not all spaces from " << i;
  }
  if (std::strcmp(s->str + kDeepestWidth, tag.c_str()) != 0)
    return ::testing::AssertionFailure()
           << "ends in " << s->str + kDeepestWidth;
  return ::testing::AssertionSuccess();
}

TEST(Limits, DeepestIndentedLevelIsIndentedInFull) {
  if (sizeof(gsize) < 8)
    GTEST_SKIP() << "GLib grows a string of two gigabytes to the next power "
                    "of two, the whole of a 32-bit address space";
  GString *s = g_string_sized_new(kDeepestWidth + 64);
  gint depth = kDeepestIndented;

  ASSERT_TRUE(xml_tag_start_element(s, "e", &depth, TRUE, FALSE, FALSE, NULL));
  EXPECT_TRUE(DeepestIndentThen(s, "<e>"));
  EXPECT_EQ(depth, kDeepestIndented + 1);

  g_string_truncate(s, 0);
  ASSERT_TRUE(xml_tag_end_element(s, "e", &depth, TRUE));
  EXPECT_TRUE(DeepestIndentThen(s, "</e>\n"));
  EXPECT_EQ(depth, kDeepestIndented);

  g_string_truncate(s, 0);
  ASSERT_TRUE(xml_tag_text_element(s, "e", "t", &depth));
  EXPECT_TRUE(DeepestIndentThen(s, "<e>t</e>\n"));
  g_string_free(s, TRUE);
}

// A GString that claims to be one byte short of the largest size there
// is, over a buffer of its own that must never be written: no call can add
// anything to it, and each must say so before it writes a byte.
class FullString {
public:
  FullString() : size_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void *map =
        mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
      std::abort();
    string_.str = static_cast<gchar *>(map);
    string_.len = G_MAXSIZE - 1;
    string_.allocated_len = G_MAXSIZE;
  }
  ~FullString() {
    munmap(string_.str, size_);
  }
  FullString(const FullString &) = delete;
  FullString &operator=(const FullString &) = delete;

  GString *get() {
    return &string_;
  }

private:
  size_t size_;
  GString string_{};
};

// The whole line GLib prints for an error with no log domain, the
// library's own, first on standard error: after a blank line, the process,
// the level, the time and the message. (What may follow is not GLib's: an
// emulator's report of the signal that ended the program.)
std::string ErrorWithNoDomain(const std::string &message) {
  return "^\n\\*\\* \\(process:[0-9]+\\): ERROR \\*\\*: "
         "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}: " +
         message + "\n";
}

// A call on a string that cannot grow, and how many bytes it asks for:
// the number its message names.
struct OverflowingCall {
  const char *name;
  std::function<void(GString *)> call;
  gsize adding;
};

std::ostream &operator<<(std::ostream &os, const OverflowingCall &c) {
  return os << c.name;
}

class StringCannotGrowDeathTest
    : public ::testing::TestWithParam<OverflowingCall> {};

TEST_P(StringCannotGrowDeathTest, EndsTheProgramAsGlibDoes) {
  EXPECT_DEATH(
      {
        FullString full;
        GetParam().call(full.get());
      },
      ErrorWithNoDomain("adding " + std::to_string(GetParam().adding) +
                        " to string would overflow"));
}

// Each call asks for all it appends at once: "<e k=\"v\">", " k=\"v\"",
// ">", "</e>\n" and "<e>t</e>\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, StringCannotGrowDeathTest,
    ::testing::Values(
        OverflowingCall{"StartElement",
                        [](GString *s) {
                          xml_tag_start_element(s, "e", nullptr, TRUE, FALSE,
                                                FALSE, "k", "v", NULL);
                        },
                        9},
        OverflowingCall{
            "KeyValueAttribute",
            [](GString *s) { xml_tag_append_key_value_attribute(s, "k", "v"); },
            6},
        OverflowingCall{"AppendEndElementTag",
                        [](GString *s) {
                          xml_tag_append_end_element_tag(s, nullptr, FALSE,
                                                         FALSE);
                        },
                        1},
        OverflowingCall{
            "EndElement",
            [](GString *s) { xml_tag_end_element(s, "e", nullptr, FALSE); }, 5},
        OverflowingCall{
            "TextElement",
            [](GString *s) { xml_tag_text_element(s, "e", "t", nullptr); }, 9}),
    ::testing::PrintToStringParamName());

// Where a gsize has 32 bits, a value of quotes a sixth of the address space
// long escapes to more bytes than a gsize can count: the sum must not wrap
// round to a small size that the escaping then overruns. The call asks for
// G_MAXSIZE instead, which no string can grow by. The value is made before
// the death test, whose child inherits it: a machine (or an emulator) that
// cannot give the memory skips the test and says so.
TEST(LimitsDeathTest, EscapedLengthBeyondAGsizeEndsTheProgram) {
  if (sizeof(gsize) > 4)
    GTEST_SKIP() << "escaped lengths cannot exceed a 64-bit gsize";
  const gsize quotes = G_MAXSIZE / 6 + 1;
  auto *value = static_cast<gchar *>(g_try_malloc(quotes + 1));
  if (value == nullptr)
    GTEST_SKIP() << "no memory for a value of " << quotes
                 << " quotes: the overflow of its escaped length is untested";
  std::memset(value, '"', quotes);
  value[quotes] = '\0';
  EXPECT_DEATH(
      {
        GString *s = g_string_new(nullptr);
        xml_tag_append_key_value_attribute(s, "k", value);
      },
      ErrorWithNoDomain("adding " + std::to_string(G_MAXSIZE) +
                        " to string would overflow"));
  g_free(value);
}

} // namespace
