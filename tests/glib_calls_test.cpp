// Which values reach GLib's escaping under the GLib this program runs with:
// under one whose rule the library knows, none at all; the library writes
// every entity and reference itself, byte for byte as GLib would. Under any
// other, each value with a byte other than printable ASCII, tab, line feed
// and carriage return goes whole to GLib; tests/other_glib_test.cpp
// pretends to be such a GLib. Which releases the library knows is the
// table's of tests/glib_releases.h, which that test holds the gate to.

#include "glib_calls.h"
#include "glib_releases.h"

namespace {

using glib_calls::Case;
using glib_calls::WrittenLikeGlib;

bool RunningGlibKnown() {
  return glib_releases::Known(glib_major_version, glib_minor_version);
}

class ReachesGlib : public ::testing::TestWithParam<Case> {};

// At every lane of two blocks, after ASCII and after markup, and before
// more of either.
TEST_P(ReachesGlib, NothingUnderAKnownGlib) {
  const Case &c = GetParam();
  const bool to_glib = !c.plain && !RunningGlibKnown();
  for (size_t lane = 0; lane < 32; ++lane)
    for (char around : {'a', '&'}) {
      const std::string value =
          std::string(lane, around) + c.text + std::string(lane % 7, around);
      for (bool as_text : {false, true})
        ASSERT_TRUE(WrittenLikeGlib(value, as_text, to_glib))
            << "after " << lane << " of '" << around << "'"
            << (as_text ? " as text" : " as attribute value");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ReachesGlib,
                         ::testing::ValuesIn(glib_calls::Cases()),
                         ::testing::PrintToStringParamName());

// Each byte value after 0 to 40 bytes, so that it ends the text in every
// lane of a block, of the last block and of short text: nothing reaches
// GLib under a known GLib, a C2 there among them.
TEST(ReachesGlibAtTheEnd, NothingForAnyLastByte) {
  for (int last = 1; last < 256; ++last)
    for (size_t before = 0; before < 40; ++before) {
      const std::string value =
          std::string(before, 'a') + static_cast<char>(last);
      ASSERT_TRUE(WrittenLikeGlib(
          value, false,
          !RunningGlibKnown() && (last < 0x20 || last >= 0x7f) &&
              last != '\t' && last != '\n' && last != '\r'))
          << "byte " << last << " after " << before;
    }
}

} // namespace
