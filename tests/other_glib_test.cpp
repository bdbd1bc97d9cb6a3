// What each GLib release gets from the library, with the release chosen by
// this program: it defines glib_major_version and glib_minor_version itself
// (tests/other_glib_version.c), and g_markup_escape_text() as a counting
// stand-in for GLib's (tests/glib_calls.h). Under a release whose rule the
// library knows, no value reaches GLib; under any other, each value with a
// byte other than printable ASCII, tab, line feed and carriage return goes
// whole to GLib, and the rest the library escapes itself. Either way the
// output is the running GLib's escaping. The releases are those of the
// table in tests/glib_releases.h: each of its entries is checked here.

#include "glib_calls.h"
#include "glib_releases.h"

#include <functional>

extern "C" void set_running_glib_version(unsigned int major,
                                         unsigned int minor);

namespace {

using glib_calls::Case;
using glib_calls::WrittenLikeGlib;

using glib_releases::kReleases;
using glib_releases::Release;

// Puts back the release the program started as.
class RunningGlib : public ::testing::Test {
protected:
  void TearDown() override {
    set_running_glib_version(glib_major_version_at_start_,
                             glib_minor_version_at_start_);
  }
  const unsigned int glib_major_version_at_start_ = glib_major_version;
  const unsigned int glib_minor_version_at_start_ = glib_minor_version;
};

class OtherGlib : public RunningGlib,
                  public ::testing::WithParamInterface<Case> {};

// In short text and across a block, after ASCII and after markup.
TEST_P(OtherGlib, ValueReachesGlibOnlyUnderAnUnknownRelease) {
  const Case &c = GetParam();
  for (const Release &release : kReleases) {
    set_running_glib_version(release.major, release.minor);
    for (size_t before : {0, 13, 17})
      for (char around : {'a', '&'}) {
        const std::string value = std::string(before, around) + c.text;
        for (bool as_text : {false, true})
          ASSERT_TRUE(
              WrittenLikeGlib(value, as_text, !release.known && !c.plain))
              << "GLib " << release.major << "." << release.minor << ", after "
              << before << " of '" << around << "'"
              << (as_text ? " as text" : " as attribute value");
      }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, OtherGlib,
                         ::testing::ValuesIn(glib_calls::Cases()),
                         ::testing::PrintToStringParamName());

// Every minor version of the major versions around 2, one value that GLib
// must escape under a release the library does not know: the gate agrees
// with the table's reading of itself between and beyond its entries, which
// is what tests/glib_calls_test.cpp expects of the running GLib.
TEST_F(RunningGlib, EveryReleaseAsTheTableSays) {
  for (unsigned int major : {1u, 2u, 3u})
    for (unsigned int minor = 0; minor < 128; ++minor) {
      set_running_glib_version(major, minor);
      ASSERT_TRUE(WrittenLikeGlib("caf\xc3\xa9", false,
                                  !glib_releases::Known(major, minor)))
          << "GLib " << major << "." << minor;
    }
}

// Under a release the library does not know, what GLib answers is what
// is written, byte for byte, whatever it is, and GLib's copy is freed: a
// stand-in answers with text that differs from the library's rule, longer
// than the widest escaping of the value and shorter than the value, around
// the lengths at which a copy changes how it is made.
struct Answer {
  const char *name;
  const char *value;
  const char *answer;
};

std::ostream &operator<<(std::ostream &os, const Answer &a) {
  return os << a.name;
}

class GlibAnswers : public RunningGlib,
                    public ::testing::WithParamInterface<Answer> {
protected:
  void TearDown() override {
    glib_calls::g_answer = nullptr;
    RunningGlib::TearDown();
  }
};

TEST_P(GlibAnswers, WrittenAsGlibAnswersAndFreed) {
  const Answer &a = GetParam();
  set_running_glib_version(2, 92);
  glib_calls::g_answer = a.answer;
  const std::string answer = a.answer;
  const struct {
    const char *how;
    std::function<void(GString *)> write;
    std::string expected;
  } kCalls[] = {
      {"attribute",
       [&](GString *s) { xml_tag_append_key_value_attribute(s, "k", a.value); },
       " k=\"" + answer + "\""},
      {"listed attribute",
       [&](GString *s) {
         xml_tag_start_element(s, "e", nullptr, TRUE, TRUE, FALSE, "k", a.value,
                               NULL);
       },
       "<e k=\"" + answer + "\"/>"},
      {"text",
       [&](GString *s) { xml_tag_text_element(s, "t", a.value, nullptr); },
       "<t>" + answer + "</t>\n"},
  };
  for (const auto &call : kCalls)
    for (gsize room : {gsize{0}, gsize{1024}}) {
      glib_calls::g_calls = 0;
      GString *s = g_string_sized_new(room);
      call.write(s);
      EXPECT_EQ(std::string(s->str, s->len), call.expected)
          << call.how << ", " << room << " bytes of room";
      EXPECT_EQ(s->str[s->len], '\0') << call.how;
      EXPECT_EQ(glib_calls::g_calls, 1) << call.how;
      EXPECT_TRUE(glib_calls::g_answers_unfreed.empty())
          << call.how << ": GLib's copy was not freed";
      glib_calls::g_answers_unfreed.clear();
      g_string_free(s, TRUE);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DifferentRule, GlibAnswers, ::testing::Values(
  Answer{"ReferenceForNonAscii",      "caf\xc3\xa9",  "caf&#xe9;"},
  Answer{"NextLineAsReference",       "\xc2\x85",     "&#x85;"},
  Answer{"Empty",                     "\x01\x02",     ""},
  Answer{"FifteenBytes",              "\x01",         "&#x0001;&#x01;x"},
  Answer{"SixteenBytes",              "\x01",         "&#x0001;&#x0001;"},
  Answer{"SeventeenBytes",            "\x01",         "&#x0001;&#x0001;x"},
  Answer{"LongerThanWidestEscaping",  "\x7f",
         "[a control character that this GLib describes at length]"}),
  ::testing::PrintToStringParamName());
// clang-format on

// A start tag's listed values are decided one by one: only the one that
// GLib must escape reaches it.
TEST(OtherGlibStartTag, OnlyTheValueGlibMustEscapeReachesIt) {
  set_running_glib_version(2, 92);
  glib_calls::g_calls = 0;
  glib_calls::g_texts.clear();
  GString *s = g_string_new(nullptr);
  xml_tag_start_element(s, "e", nullptr, TRUE, TRUE, FALSE, "a", "x<y", "b",
                        "caf\xc3\xa9\x01", "c", "\"", NULL);
  EXPECT_EQ(std::string(s->str, s->len),
            "<e a=\"x&lt;y\" b=\"caf\xc3\xa9&#x1;\" c=\"&quot;\"/>");
  EXPECT_EQ(glib_calls::g_calls, 1);
  EXPECT_EQ(glib_calls::g_texts, std::vector<std::string>{"caf\xc3\xa9\x01"});
  g_string_free(s, TRUE);
  set_running_glib_version(2, 74);
}

} // namespace
