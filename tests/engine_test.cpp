// The engine's byte rule, case by case, with the output written out: each
// reference the library writes itself, and the pair C2 80-9F wherever it
// falls: inside a block, across two blocks (C2 in lane 15), in the block
// that ends the text, in short text, and with C2 as the last byte. Each
// value is written straight into spare room and, in a string with none, by
// measuring first. The output written out is also what the running GLib's
// g_markup_escape_text() makes of the same value, so that these hold the
// rule to GLib's at every placement; the canary (tests/canary_test.cpp)
// runs them with the library's own escaping forced on.

#include "xmltag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Escaped {
  std::string raw, written;
};

// Control characters other than tab, line feed and carriage return, and
// DEL: references, lowercase, no leading zeros.
const std::vector<Escaped> kControls = {
    {"\x01", "&#x1;"},  {"\x02", "&#x2;"},  {"\x03", "&#x3;"},
    {"\x04", "&#x4;"},  {"\x05", "&#x5;"},  {"\x06", "&#x6;"},
    {"\x07", "&#x7;"},  {"\x08", "&#x8;"},  {"\x0b", "&#xb;"},
    {"\x0c", "&#xc;"},  {"\x0e", "&#xe;"},  {"\x0f", "&#xf;"},
    {"\x10", "&#x10;"}, {"\x11", "&#x11;"}, {"\x12", "&#x12;"},
    {"\x13", "&#x13;"}, {"\x14", "&#x14;"}, {"\x15", "&#x15;"},
    {"\x16", "&#x16;"}, {"\x17", "&#x17;"}, {"\x18", "&#x18;"},
    {"\x19", "&#x19;"}, {"\x1a", "&#x1a;"}, {"\x1b", "&#x1b;"},
    {"\x1c", "&#x1c;"}, {"\x1d", "&#x1d;"}, {"\x1e", "&#x1e;"},
    {"\x1f", "&#x1f;"}, {"\x7f", "&#x7f;"},
};

// C2 before each second byte from 80 to 9F: a reference to the pair, but
// for 85, which is copied.
const std::vector<Escaped> kC2Pairs = {
    {"\xc2\x80", "&#x80;"}, {"\xc2\x81", "&#x81;"}, {"\xc2\x82", "&#x82;"},
    {"\xc2\x83", "&#x83;"}, {"\xc2\x84", "&#x84;"}, {"\xc2\x85", "\xc2\x85"},
    {"\xc2\x86", "&#x86;"}, {"\xc2\x87", "&#x87;"}, {"\xc2\x88", "&#x88;"},
    {"\xc2\x89", "&#x89;"}, {"\xc2\x8a", "&#x8a;"}, {"\xc2\x8b", "&#x8b;"},
    {"\xc2\x8c", "&#x8c;"}, {"\xc2\x8d", "&#x8d;"}, {"\xc2\x8e", "&#x8e;"},
    {"\xc2\x8f", "&#x8f;"}, {"\xc2\x90", "&#x90;"}, {"\xc2\x91", "&#x91;"},
    {"\xc2\x92", "&#x92;"}, {"\xc2\x93", "&#x93;"}, {"\xc2\x94", "&#x94;"},
    {"\xc2\x95", "&#x95;"}, {"\xc2\x96", "&#x96;"}, {"\xc2\x97", "&#x97;"},
    {"\xc2\x98", "&#x98;"}, {"\xc2\x99", "&#x99;"}, {"\xc2\x9a", "&#x9a;"},
    {"\xc2\x9b", "&#x9b;"}, {"\xc2\x9c", "&#x9c;"}, {"\xc2\x9d", "&#x9d;"},
    {"\xc2\x9e", "&#x9e;"}, {"\xc2\x9f", "&#x9f;"},
};

// C2 before anything else, or at the end, is copied; a C2 does not pair
// with a byte that has already paired.
const std::vector<Escaped> kC2Copied = {
    {"\xc2", "\xc2"},
    {"\xc2\x7f", "\xc2&#x7f;"},
    {"\xc2\xa0", "\xc2\xa0"},
    {"\xc2\xbf", "\xc2\xbf"},
    {"\xc2\xc2\x80", "\xc2&#x80;"},
    {"\xc2\x80\x80", "&#x80;\x80"},
    {"\xc2\x80\xc2", "&#x80;\xc2"},
    {"\xc2<", "\xc2&lt;"},
    {"\xc3\x80", "\xc3\x80"},
    {"\xc2\x01", "\xc2&#x1;"},
    {"\xc2\t\xc2\n\xc2\r", "\xc2\t\xc2\n\xc2\r"},
};

// Escapes raw as an attribute value into a string with plenty of spare
// room (measure false), or into one filled to its capacity (measure true),
// so that the length is measured first; returns the value as written.
std::string WrittenValue(const std::string &raw, bool measure) {
  GString *s = g_string_sized_new(measure ? 1 : 4096);
  const gsize fill = measure ? s->allocated_len - 1 : 0;
  g_string_append(s, std::string(fill, 'f').c_str());
  xml_tag_append_key_value_attribute(s, "k", raw.c_str());
  std::string value(s->str + fill, s->len - fill);
  g_string_free(s, TRUE);
  if (value.size() < 5 || value.compare(0, 4, " k=\"") != 0 ||
      value.back() != '"')
    return "(not an attribute: " + value + ")";
  return value.substr(4, value.size() - 5);
}

// What the running GLib's g_markup_escape_text() writes for raw.
std::string GlibEscaped(const std::string &raw) {
  const std::unique_ptr<gchar, decltype(&g_free)> escaped(
      g_markup_escape_text(raw.c_str(), -1), g_free);
  return escaped.get();
}

// Each case after 0 to 40 bytes of ASCII and before 0, 1 or 17 more, so
// that it starts in every lane of short text, of whole blocks and of the
// block that ends the text, and its second byte, if any, lands in the next
// block or the text's end.
void ExpectEveryPlacement(const std::vector<Escaped> &cases) {
  for (const Escaped &c : cases)
    for (size_t before = 0; before <= 40; ++before)
      for (size_t after : {0, 1, 17}) {
        const std::string head(before, 'a'), tail(after, 'z');
        const std::string raw = head + c.raw + tail;
        const std::string written = head + c.written + tail;
        ASSERT_EQ(GlibEscaped(raw), written)
            << "GLib's escaping, after " << before << ", before " << after;
        for (bool measure : {false, true})
          ASSERT_EQ(WrittenValue(raw, measure), written)
              << "after " << before << ", before " << after
              << (measure ? ", measured first" : "");
      }
}

TEST(EngineByteRule, ControlsBecomeReferences) {
  ExpectEveryPlacement(kControls);
}

TEST(EngineByteRule, C2PairsBecomeReferencesButNextLine) {
  ExpectEveryPlacement(kC2Pairs);
}

TEST(EngineByteRule, C2WithoutASecondByteIsCopied) {
  ExpectEveryPlacement(kC2Copied);
}

// A whole block of pairs, shifted by one so that every pair straddles two
// lanes 15 and 0, and pairs that end exactly at the end of the text.
TEST(EngineByteRule, PairsAcrossEveryBlockBoundary) {
  std::string raw = "a", written = "a";
  for (int i = 0; i < 24; ++i) {
    raw += "\xc2\x9f";
    written += "&#x9f;";
  }
  for (bool measure : {false, true}) {
    EXPECT_EQ(WrittenValue(raw, measure), written);
    EXPECT_EQ(WrittenValue(raw.substr(1), measure), written.substr(1));
  }
  EXPECT_EQ(GlibEscaped(raw), written);
  EXPECT_EQ(GlibEscaped(raw.substr(1)), written.substr(1));
}

} // namespace
