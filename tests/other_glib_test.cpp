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
