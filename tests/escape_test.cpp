// The library escapes values and text itself, by GLib's byte rule; its
// output must be byte for byte what g_markup_escape_text() gives, for every
// kind of input and wherever the string's buffer happens to end.

#include "xmltag_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Appends the value as an attribute and as text to a string that already
// holds `existing` bytes, and checks both against GLib's escaping.
void ExpectEscapedLikeGlib(const std::string &raw, gsize existing = 0) {
  const std::string escaped = GlibEscaped(raw);
  const std::string before(existing, 'x');

  GString *str = g_string_new(before.c_str());
  xml_tag_append_key_value_attribute(str, "k", raw.c_str());
  ASSERT_EQ(Text(str), before + " k=\"" + escaped + "\"")
      << "attribute value, " << raw.size() << " bytes, after " << existing;
  g_string_free(str, TRUE);

  str = g_string_new(before.c_str());
  ASSERT_TRUE(xml_tag_text_element(str, "t", raw.c_str(), nullptr));
  ASSERT_EQ(Text(str), before + "<t>" + escaped + "</t>\n")
      << "text, " << raw.size() << " bytes, after " << existing;
  g_string_free(str, TRUE);
}

// Every byte value, at every position of strings up to three blocks long,
// so that each lands in every lane, in full blocks and in the last one.
TEST(EscapeLikeGlib, EveryByteAtEveryPosition) {
  for (int byte = 1; byte < 256; ++byte)
    for (size_t len = 1; len <= 48; ++len)
      for (size_t at = 0; at < len; at += (len > 20 ? 3 : 1)) {
        std::string s(len, 'a');
        s[at] = static_cast<char>(byte);
        ExpectEscapedLikeGlib(s);
        if (HasFatalFailure())
          return;
      }
}

// All pairs of bytes: lead and continuation bytes of UTF-8 in every
// combination, valid or not (a lone 0xC2 at the end among them).
TEST(EscapeLikeGlib, EveryPairOfBytes) {
  for (int a = 1; a < 256; ++a)
    for (int b = 1; b < 256; ++b) {
      ExpectEscapedLikeGlib(
          std::string{static_cast<char>(a), static_cast<char>(b)});
      if (HasFatalFailure())
        return;
    }
}

// Strings drawn from every class of character, of many lengths.
TEST(EscapeLikeGlib, GeneratedStringsOfEveryClass) {
  static const std::vector<std::string> kPieces = {
      // printable ASCII and the five markup characters
      "a", "Z", "0", " ", "~", "x y z", "&", "<", ">", "'", "\"", "&amp;",
      // whitespace GLib keeps
      "\t", "\n", "\r", "\r\n",
      // controls and DEL
      "\x01", "\x08", "\x0b", "\x0c", "\x0e", "\x1f", "\x7f",
      // valid UTF-8, C1 controls and NEL among it
      "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc2\x80", "\xc2\x85",
      "\xc2\x9f", "\xc2\xa0", "\xef\xbf\xbd",
      // invalid UTF-8: lone continuation, truncated and overlong sequences,
      // bytes that never occur
      "\x80", "\xbf", "\xc2", "\xe2\x82", "\xf0\x9f\x98", "\xc0\x80",
      "\xe0\x80\x80", "\xf5\x80\x80\x80", "\xfe", "\xff", "\xc2<", "\xe2\"&"};
  std::mt19937 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    const int pieces = static_cast<int>(rng() % (i < 10000 ? 12 : 80));
    const bool ascii_only = rng() % 2 == 0;
    std::string s;
    for (int p = 0; p < pieces; ++p) {
      const size_t limit = ascii_only ? 16 : kPieces.size();
      s += kPieces[rng() % limit];
    }
    ExpectEscapedLikeGlib(s);
    if (HasFatalFailure())
      return;
  }
}

// Long values, and values placed where the string's spare capacity ends,
// so that both writing straight into spare room and growing first are
// taken, on either side of every boundary.
TEST(EscapeLikeGlib, LongValuesAndEveryFillOfTheBuffer) {
  const std::string kinds[] = {
      std::string(5000, 'p'),
      std::string(3000, '&'),
      "plain text & <markup> \"quoted\" 'single'\t\r\n end",
      "caf\xc3\xa9 & cr\xc3\xa8me",
  };
  for (const std::string &s : kinds)
    ExpectEscapedLikeGlib(s);
  for (const std::string &s : kinds) {
    const std::string value = s.substr(0, 40);
    for (gsize existing = 0; existing < 300; ++existing) {
      ExpectEscapedLikeGlib(value, existing);
      if (HasFatalFailure())
        return;
    }
  }
}

// A name, key or value may point into the string being written, as GLib's
// own appenders allow, also when the string must grow for it.
TEST(EscapeLikeGlib, InputsInsideTheStringItself) {
  for (gsize fill = 0; fill < 200; ++fill) {
    GString *str = g_string_new("name<&>\"value");
    g_string_append(str, std::string(fill, 'f').c_str());
    const std::string before(str->str, str->len);
    const std::string value = before.substr(4);
    const std::string expected_attr =
        before + " " + before + "=\"" + GlibEscaped(value) + "\"";

    xml_tag_append_key_value_attribute(str, str->str, str->str + 4);
    ASSERT_EQ(Text(str), expected_attr) << fill;

    const std::string mid(str->str, str->len);
    const std::string name = mid;
    ASSERT_TRUE(xml_tag_text_element(str, str->str, str->str + 4, nullptr));
    ASSERT_EQ(Text(str), mid + "<" + name + ">" + GlibEscaped(mid.substr(4)) +
                             "</" + name + ">\n")
        << fill;
    g_string_free(str, TRUE);
  }
}

} // namespace
