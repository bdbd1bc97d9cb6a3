// README.md's recipe "A text element with attributes", as
// examples/recipes.h holds it: append_escaped writes text as the library
// escapes a value, with the attribute's ` _="` and `"` taken off again, so
// it must give GLib's escape of the text, byte for byte, after whatever
// the string held, and leave that alone; text_element_with_attributes
// puts it between its tags.

#include "log_capture.h"
#include "recipes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected text is written out by hand, so each case is held to a fixed result as well as to
// the running GLib.
struct EscapedCase {
  const char *what;
  std::string text;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EscapedCase; failures then show the label and not a dump of the struct.
void PrintTo(const EscapedCase &c, std::ostream *os) {
  *os << c.what;
}

class AppendEscaped : public ::testing::TestWithParam<EscapedCase> {};

// After "<p>": the escape written out, and GLib's.
TEST_P(AppendEscaped, GivesGlibsEscapeAfterWhatTheStringHeld) {
  const EscapedCase &c = GetParam();
  // GLib gets the length while append_escaped gets only a C string, so a case with a NUL inside
  // its text would compare two different inputs.
  gchar *glib =
      g_markup_escape_text(c.text.data(), static_cast<gssize>(c.text.size()));
  GString *xml = g_string_new("<p>");
  append_escaped(xml, c.text.c_str());
  EXPECT_EQ(std::string(xml->str, xml->len), "<p>" + c.expected);
  EXPECT_EQ(std::string(xml->str, xml->len), std::string("<p>") + glib);
  g_string_free(xml, TRUE);
  g_free(glib);
}

// In "C2 pairs" only C2 80 and C2 9F turn into references; C2 85 and C2 A0 come out unchanged. In
// the long case the ampersand is byte 41, after two full 16-byte blocks and eight more bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendEscaped,
    ::testing::Values(
        EscapedCase{"empty", "", ""},
        EscapedCase{"plain", "Tag Viewer", "Tag Viewer"},
        EscapedCase{"markup", "a<b>&'c\"", "a&lt;b&gt;&amp;&apos;c&quot;"},
        EscapedCase{"the attribute's own quote and equals sign", "_=\"",
                    "_=&quot;"},
        EscapedCase{"controls, tab, line feed, DEL", "\x01\t\n\r\x1f\x7f",
                    "&#x1;\t\n\r&#x1f;&#x7f;"},
        EscapedCase{"C2 pairs", "\xc2\x80\xc2\x85\xc2\x9f\xc2\xa0",
                    "&#x80;\xc2\x85&#x9f;\xc2\xa0"},
        EscapedCase{"international", "Grüß Gott, こんにちは",
                    "Grüß Gott, こんにちは"},
        EscapedCase{"longer than a block, an escape in the last byte",
                    std::string(40, 'x') + "&", std::string(40, 'x') + "&amp;"},
        EscapedCase{"one byte", "&", "&amp;"}));

TEST(AppendEscapedRefusal, NullTextLeavesTheStringAsItWas) {
  GString *xml = g_string_new("<p>");
  {
    LogCapture log;
    append_escaped(xml, nullptr);
    // An assertion that stops the test, because the next line indexes the first message.
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].level, G_LOG_LEVEL_CRITICAL);
  }
  EXPECT_STREQ(xml->str, "<p>");
  g_string_free(xml, TRUE);
}

// The field counted chooses between passing a depth pointer and passing null.
struct ElementCase {
  const char *what;
  bool counted;
  std::string expected;
};

void PrintTo(const ElementCase &c, std::ostream *os) {
  *os << c.what;
}

class TextElementWithAttributes : public ::testing::TestWithParam<ElementCase> {
};

TEST_P(TextElementWithAttributes, WritesTheTextEscapedBetweenItsTags) {
  const ElementCase &c = GetParam();
  GString *xml = g_string_new(nullptr);
  gint depth = 1;
  // The null value after "l10n" drops that attribute without ending the list: "v" is still
  // written, and the last nullptr, in the place of a name, ends it.
  ASSERT_TRUE(text_element_with_attributes(
      xml, "summary", "Grüß Gott & <hallo>", c.counted ? &depth : nullptr,
      "xml:lang", "de", "l10n", nullptr, "v", "\"1\"", nullptr));
  EXPECT_EQ(std::string(xml->str, xml->len), c.expected);
  // The element closes itself, so the caller's depth must come back unchanged.
  EXPECT_EQ(depth, 1);
  g_string_free(xml, TRUE);
}

// With a depth of 1 the line is indented by two spaces and ends in a line feed; with null it has
// neither, so it can sit inside other text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextElementWithAttributes,
    ::testing::Values(
        ElementCase{"counted", true,
                    "  <summary xml:lang=\"de\" v=\"&quot;1&quot;\">Grüß Gott "
                    "&amp; &lt;hallo&gt;</summary>\n"},
        ElementCase{"in place", false,
                    "<summary xml:lang=\"de\" v=\"&quot;1&quot;\">Grüß Gott "
                    "&amp; &lt;hallo&gt;</summary>"}));

} // namespace
