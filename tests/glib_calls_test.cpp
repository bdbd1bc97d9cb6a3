// Which values reach GLib's escaping. This program defines
// g_markup_escape_text() itself, counting each call and passing it on to
// GLib's, so the library's calls land here: well-formed text without
// control characters must never arrive, and everything else must, whole,
// and come out as GLib writes it.

#include "xmltag.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

using EscapeFunction = gchar *(*)(const gchar *, gssize);

int g_calls = 0;
std::vector<std::string> g_texts;

EscapeFunction GlibsEscape() {
  static const auto real = reinterpret_cast<EscapeFunction>(
      dlsym(RTLD_NEXT, "g_markup_escape_text"));
  return real;
}

} // namespace

extern "C" gchar *g_markup_escape_text(const gchar *text, gssize length) {
  ++g_calls;
  g_texts.push_back(length < 0
                        ? std::string(text)
                        : std::string(text, static_cast<size_t>(length)));
  return GlibsEscape()(text, length);
}

namespace {

std::string GlibEscaped(const std::string &raw) {
  gchar *escaped = GlibsEscape()(raw.c_str(), -1);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

// GLib releases whose rule for non-ASCII text the library follows; under
// any other, every non-ASCII value goes to GLib.
bool GlibRuleKnown() {
  return glib_major_version == 2 && glib_minor_version >= 66 &&
         glib_minor_version <= 90;
}

struct Case {
  const char *name;
  std::string text;
  bool ascii;   // nothing from 0x80 up
  bool to_glib; // under a GLib whose rule is known
};

std::ostream &operator<<(std::ostream &os, const Case &c) {
  return os << c.name;
}

class ReachesGlib : public ::testing::TestWithParam<Case> {};

// As an attribute value and as text, at every lane of a block, after
// ASCII and after markup, and before more of either.
TEST_P(ReachesGlib, OnlyWhatGlibMustDecide) {
  const Case &c = GetParam();
  const bool expected = c.to_glib || (!c.ascii && !GlibRuleKnown());
  for (size_t lane = 0; lane < 32; ++lane)
    for (const char *around : {"a", "&"}) {
      std::string value(lane, around[0]);
      value += c.text;
      value += std::string(lane % 7, around[0]);
      SCOPED_TRACE("after " + std::to_string(lane) + " of \"" + around + "\"");
      for (bool as_text : {false, true}) {
        g_calls = 0;
        g_texts.clear();
        GString *s = g_string_new(nullptr);
        if (as_text)
          xml_tag_text_element(s, "t", value.c_str(), nullptr);
        else
          xml_tag_append_key_value_attribute(s, "k", value.c_str());
        const std::string escaped = GlibEscaped(value);
        EXPECT_EQ(std::string(s->str, s->len), as_text
                                                   ? "<t>" + escaped + "</t>\n"
                                                   : " k=\"" + escaped + "\"");
        g_string_free(s, TRUE);
        EXPECT_EQ(g_calls, expected ? 1 : 0);
        if (expected && g_calls == 1) {
          EXPECT_EQ(g_texts.front(), value) << "GLib must get the whole text";
        }
        if (HasFailure())
          return;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, ReachesGlib,
    ::testing::Values(
        Case{"PrintableAscii", "plain text", true, false},
        Case{"Markup", "<a href=\"x\">'&'</a>", true, false},
        Case{"TabLineFeedCarriageReturn", "a\tb\nc\rd", true, false},
        Case{"TwoByte", "caf\xc3\xa9 \xd0\x9c\xd0\xbe\xd1\x81", false, false},
        Case{"ThreeByte", "\xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac", false,
             false},
        Case{"FourByte", "\xf0\x9f\x98\x80\xf0\x90\x80\x80", false, false},
        Case{"C1ControlsAsReferences", "\xc2\x80\xc2\x84\xc2\x86\xc2\x9f",
             false, false},
        Case{"NextLineAndNoBreakSpaceCopied", "\xc2\x85\xc2\xa0", false, false},
        Case{"LastBeforeSurrogatesAndFirstAfter", "\xed\x9f\xbf\xee\x80\x80",
             false, false},
        Case{"NoncharactersAndLastScalar",
             "\xef\xb7\x90\xef\xbf\xbe\xef\xbf\xbf\xf4\x8f\xbf\xbf", false,
             false}),
    ::testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(
    LeftToGlib, ReachesGlib,
    ::testing::Values(Case{"C0Control", "a\x01z", true, true},
                      Case{"Escape", "\x1b[0m", true, true},
                      Case{"Delete", "\x7f", true, true},
                      Case{"ControlAfterUtf8", "\xc3\xa9\x1f", false, true},
                      Case{"OverlongTwoByte", "\xc0\x80", false, true},
                      Case{"OverlongTwoByteC1", "\xc1\xbf", false, true},
                      Case{"OverlongThreeByte", "\xe0\x9f\xbf", false, true},
                      Case{"OverlongFourByte", "\xf0\x8f\xbf\xbf", false, true},
                      Case{"FirstSurrogate", "\xed\xa0\x80", false, true},
                      Case{"LastSurrogate", "\xed\xbf\xbf", false, true},
                      Case{"AboveLastScalar", "\xf4\x90\x80\x80", false, true},
                      Case{"LeadF5", "\xf5\x80\x80\x80", false, true},
                      Case{"LeadFF", "\xff", false, true},
                      Case{"StrayContinuation", "\x80", false, true},
                      Case{"ContinuationAfterComplete", "\xc3\xa9\xa9", false,
                           true},
                      Case{"TwoByteCutOffByAscii",
                           "\xc3"
                           "a",
                           false, true},
                      Case{"ThreeByteCutOffByAscii",
                           "\xe2\x82"
                           "a",
                           false, true},
                      Case{"FourByteCutOffByAscii",
                           "\xf0\x9f\x98"
                           "a",
                           false, true},
                      Case{"LeadAfterLead", "\xe2\xc3\xa9", false, true},
                      Case{"C1InsideIllFormed", "\xff\xc2\x80", false, true}),
    ::testing::PrintToStringParamName());

// A sequence cut off by the end of the text, at every length around a
// block, is ill-formed, so GLib decides.
TEST(ReachesGlibAtTheEnd, SequenceCutOffByTheEnd) {
  for (const char *cut :
       {"\xc3", "\xe2\x82", "\xe2", "\xf0\x9f\x98", "\xf0\x9f", "\xf0"})
    for (size_t before = 0; before < 40; ++before) {
      const std::string value = std::string(before, 'a') + cut;
      g_calls = 0;
      GString *s = g_string_new(nullptr);
      xml_tag_append_key_value_attribute(s, "k", value.c_str());
      EXPECT_EQ(std::string(s->str, s->len),
                " k=\"" + GlibEscaped(value) + "\"");
      EXPECT_EQ(g_calls, 1) << before << " bytes before";
      g_string_free(s, TRUE);
    }
}

} // namespace
