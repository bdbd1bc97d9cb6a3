// What each GLib release gets from the library, with the release chosen by
// this program: it defines glib_major_version and glib_minor_version itself
// (tests/other_glib_version.c), and g_markup_escape_text() as a counting
// stand-in for GLib's (tests/glib_calls.h). Under a release whose rule the
// library knows, no value reaches GLib; under any other, each value with a
// byte other than printable ASCII, tab, line feed and carriage return goes
// whole to GLib, and the rest the library escapes itself. Either way the
// output is the running GLib's escaping.
//
// The library asks which GLib runs once per process, so each release is
// tried in a child process of its own, which reports its first failure on
// its standard error and exits with 1.

#include "glib_calls.h"

#include <cstdio>
#include <unistd.h>

extern "C" void set_running_glib_version(unsigned int major,
                                         unsigned int minor);

namespace {

using glib_calls::Case;
using glib_calls::WrittenLikeGlib;

struct Release {
  unsigned int major, minor;
  bool known;
};

std::ostream &operator<<(std::ostream &os, const Release &r) {
  return os << r.major << "." << r.minor;
}

void ExitWith(const ::testing::AssertionResult &result) {
  if (!result) {
    std::fprintf(stderr, "%s\n", result.message());
    std::fflush(stderr);
    _exit(1);
  }
}

// Every kind of value, in short text and across a block, after ASCII and
// after markup, as an attribute value and as text.
void EveryValueUnder(const Release &release) {
  set_running_glib_version(release.major, release.minor);
  for (const Case &c : glib_calls::Cases())
    for (size_t before : {0, 13, 17})
      for (char around : {'a', '&'}) {
        const std::string value = std::string(before, around) + c.text;
        for (bool as_text : {false, true}) {
          ::testing::AssertionResult result =
              WrittenLikeGlib(value, as_text, !release.known && !c.plain);
          if (!result)
            result << " (" << c.name << " after " << before << " of '" << around
                   << "'" << (as_text ? " as text)" : ")");
          ExitWith(result);
        }
      }
  _exit(0);
}

class OtherGlib : public ::testing::TestWithParam<Release> {};

TEST_P(OtherGlib, ValueReachesGlibOnlyUnderAnUnknownRelease) {
  EXPECT_EXIT(EveryValueUnder(GetParam()), ::testing::ExitedWithCode(0), "");
}

// The bounds of the range the library knows, on both sides, and releases
// of the other major versions.
INSTANTIATE_TEST_SUITE_P(
    Releases, OtherGlib,
    ::testing::Values(Release{2, 58, false}, Release{2, 59, false},
                      Release{2, 60, true}, Release{2, 74, true},
                      Release{2, 89, true}, Release{2, 90, false},
                      Release{2, 92, false}, Release{1, 74, false},
                      Release{3, 0, false}, Release{3, 74, false}),
    [](const ::testing::TestParamInfo<Release> &info) {
      return "Glib" + std::to_string(info.param.major) + "_" +
             std::to_string(info.param.minor);
    });

// A start tag's listed values are decided one by one: only the one that
// GLib must escape reaches it.
void StartTagUnderAnUnknownRelease() {
  set_running_glib_version(2, 92);
  glib_calls::g_calls = 0;
  glib_calls::g_texts.clear();
  GString *s = g_string_new(nullptr);
  xml_tag_start_element(s, "e", nullptr, TRUE, TRUE, FALSE, "a", "x<y", "b",
                        "caf\xc3\xa9\x01", "c", "\"", NULL);
  const std::string written(s->str, s->len);
  g_string_free(s, TRUE);
  if (written != "<e a=\"x&lt;y\" b=\"caf\xc3\xa9&#x1;\" c=\"&quot;\"/>")
    ExitWith(::testing::AssertionFailure() << "wrote " << written);
  if (glib_calls::g_texts != std::vector<std::string>{"caf\xc3\xa9\x01"})
    ExitWith(::testing::AssertionFailure()
             << glib_calls::g_calls << " calls reached GLib");
  _exit(0);
}

TEST(OtherGlibStartTag, OnlyTheValueGlibMustEscapeReachesIt) {
  EXPECT_EXIT(StartTagUnderAnUnknownRelease(), ::testing::ExitedWithCode(0),
              "");
}

} // namespace
