// Exact text and counter for each function, call by call.

#include "xmltag_fixture.h"

namespace {

using Depth = std::optional<gint>;
constexpr Depth kNoCounter = std::nullopt;

// Attribute-list arguments that must never be read: reading one as a string
// would crash the test.
const gchar *const kUnreadable = reinterpret_cast<const gchar *>(0x1);

class StartElement : public CallTable {};
TEST_P(StartElement, AppendsTagAndMovesCounter) {
  RunCase();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartElement,
    ::testing::Values(CallCase{"OpenWithoutAttributesOrCounter", kNoCounter,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, FALSE, FALSE, FALSE, NULL);
                               },
                               "<item", kNoCounter, TRUE},
                      CallCase{"CounterAtThreeIndentsSixSpaces", 3,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, FALSE, FALSE, FALSE, NULL);
                               },
                               "      <item", 3, TRUE},
                      CallCase{"CounterAtZeroIsNotIndented", 0,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, FALSE, FALSE, FALSE, NULL);
                               },
                               "<item", 0, TRUE},
                      CallCase{"ClosedOpenRaisesCounter", 0,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, FALSE, FALSE, NULL);
                               },
                               "<item>", 1, TRUE},
                      CallCase{"ClosedOpenWithoutCounter", kNoCounter,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, FALSE, FALSE, NULL);
                               },
                               "<item>", kNoCounter, TRUE},
                      CallCase{"ClosedOpenWithNewline", 1,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, FALSE, TRUE, NULL);
                               },
                               "  <item>\n", 2, TRUE},
                      CallCase{"SelfClosingWithNewlineLeavesCounter", 1,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, TRUE, TRUE, NULL);
                               },
                               "  <item/>\n", 1, TRUE},
                      CallCase{"LeftOpenIgnoresSelfClosingAndNewline", 0,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, FALSE, TRUE, TRUE, NULL);
                               },
                               "<item", 0, TRUE},
                      CallCase{"AttributesInOrderGiven", 0,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, TRUE, FALSE, "b", "2",
                                     "a", "1", NULL);
                               },
                               "<item b=\"2\" a=\"1\"/>", 0, TRUE},
                      CallCase{"NullValueDropsOnlyItsPair", kNoCounter,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, FALSE, FALSE, FALSE, "a",
                                     NULL, "b", "2", NULL);
                               },
                               "<item b=\"2\"", kNoCounter, TRUE},
                      CallCase{"RepeatedKeyIsWrittenTwice", kNoCounter,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, FALSE, FALSE, FALSE, "a",
                                     "1", "a", "2", NULL);
                               },
                               "<item a=\"1\" a=\"2\"", kNoCounter, TRUE},
                      CallCase{"EmptyValue", kNoCounter,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, FALSE, FALSE, FALSE, "a", "",
                                     NULL);
                               },
                               "<item a=\"\"", kNoCounter, TRUE},
                      CallCase{
                          "ValueEscapedKeyAndNameWrittenAsGiven", kNoCounter,
                          [](GString *s, gint *d) {
                            return xml_tag_start_element(s, "a<&\"", d, FALSE,
                                                         FALSE, FALSE, "k<&\"",
                                                         "<&\"", NULL);
                          },
                          "<a<&\" k<&\"=\"&lt;&amp;&quot;\"", kNoCounter, TRUE},
                      CallCase{"ListNotReadPastNullKey", kNoCounter,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, FALSE, FALSE, "a", "1",
                                     NULL, kUnreadable, kUnreadable, NULL);
                               },
                               "<item a=\"1\">", kNoCounter, TRUE},
                      CallCase{"FlagsOfTwoActAsTrue", 0,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(s, "item", d, 2,
                                                              2, 2, NULL);
                               },
                               "<item/>\n", 0, TRUE},
                      CallCase{"FlagsOfMinusOneActAsTrue", 0,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(s, "item", d, -1,
                                                              FALSE, -1, NULL);
                               },
                               "<item>\n", 1, TRUE},
                      CallCase{"NegativeCounterRefusedWithoutReadingList", -1,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, FALSE, TRUE,
                                     kUnreadable, kUnreadable, NULL);
                               },
                               "", -1, FALSE},
                      CallCase{"MinimumCounterRefused", G_MININT,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, FALSE, TRUE, NULL);
                               },
                               "", G_MININT, FALSE},
                      CallCase{"MaximumCounterStaysAndIsNotIndented", G_MAXINT,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, TRUE, FALSE, FALSE, NULL);
                               },
                               "<item>", G_MAXINT, TRUE},
                      CallCase{"LevelTooDeepToDoubleIsNotIndented", 1073741824,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "item", d, FALSE, FALSE, FALSE, NULL);
                               },
                               "<item", 1073741824, TRUE},
                      CallCase{"IndentLongerThanOneRunOfSpaces", 40,
                               [](GString *s, gint *d) {
                                 return xml_tag_start_element(
                                     s, "i", d, FALSE, FALSE, FALSE, NULL);
                               },
                               "                                        "
                               "                                        <i",
                               40, TRUE}),
    CaseName);

class KeyValueAttribute : public CallTable {};
TEST_P(KeyValueAttribute, AppendsOneAttribute) {
  RunCase();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyValueAttribute,
    ::testing::Values(
        CallCase{"Plain", kNoCounter,
                 [](GString *s, gint *) {
                   xml_tag_append_key_value_attribute(s, "id", "7");
                   return TRUE;
                 },
                 " id=\"7\"", kNoCounter, TRUE},
        CallCase{"EmptyValue", kNoCounter,
                 [](GString *s, gint *) {
                   xml_tag_append_key_value_attribute(s, "id", "");
                   return TRUE;
                 },
                 " id=\"\"", kNoCounter, TRUE},
        CallCase{"AllFiveMarkupCharactersEscaped", kNoCounter,
                 [](GString *s, gint *) {
                   xml_tag_append_key_value_attribute(s, "v", "&<>'\"");
                   return TRUE;
                 },
                 " v=\"&amp;&lt;&gt;&apos;&quot;\"", kNoCounter, TRUE},
        CallCase{"KeyWrittenUnescaped", kNoCounter,
                 [](GString *s, gint *) {
                   xml_tag_append_key_value_attribute(s, "k<&\"", "v");
                   return TRUE;
                 },
                 " k<&\"=\"v\"", kNoCounter, TRUE},
        CallCase{"WhitespaceKeptControlCharactersReferenced", kNoCounter,
                 [](GString *s, gint *) {
                   xml_tag_append_key_value_attribute(s, "v",
                                                      "a\tb\nc\rd\x01"
                                                      "e\x1f\x7f");
                   return TRUE;
                 },
                 " v=\"a\tb\nc\rd&#x1;e&#x1f;&#x7f;\"", kNoCounter, TRUE},
        CallCase{"Utf8KeptC1ControlsReferenced", kNoCounter,
                 [](GString *s, gint *) {
                   xml_tag_append_key_value_attribute(
                       s, "v", "caf\xc3\xa9 \xe2\x82\xac \xc2\x80\xc2\x85");
                   return TRUE;
                 },
                 " v=\"caf\xc3\xa9 \xe2\x82\xac &#x80;\xc2\x85\"", kNoCounter,
                 TRUE}),
    CaseName);

class AppendEndElementTag : public CallTable {};
TEST_P(AppendEndElementTag, FinishesOpenTag) {
  RunCase();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendEndElementTag,
    ::testing::Values(
        CallCase{"OpenWithNewlineWithoutCounter", kNoCounter,
                 [](GString *s, gint *d) {
                   xml_tag_append_end_element_tag(s, d, FALSE, TRUE);
                   return TRUE;
                 },
                 ">\n", kNoCounter, TRUE},
        CallCase{"OpenRaisesCounter", 2,
                 [](GString *s, gint *d) {
                   xml_tag_append_end_element_tag(s, d, FALSE, FALSE);
                   return TRUE;
                 },
                 ">", 3, TRUE},
        CallCase{"OpenRaisesNegativeCounterToZero", -1,
                 [](GString *s, gint *d) {
                   xml_tag_append_end_element_tag(s, d, FALSE, FALSE);
                   return TRUE;
                 },
                 ">", 0, TRUE},
        CallCase{"SelfClosingLeavesCounter", 2,
                 [](GString *s, gint *d) {
                   xml_tag_append_end_element_tag(s, d, TRUE, TRUE);
                   return TRUE;
                 },
                 "/>\n", 2, TRUE},
        CallCase{"FlagsOfTwoActAsTrue", 2,
                 [](GString *s, gint *d) {
                   xml_tag_append_end_element_tag(s, d, 2, 2);
                   return TRUE;
                 },
                 "/>\n", 2, TRUE},
        CallCase{"MaximumCounterStays", G_MAXINT,
                 [](GString *s, gint *d) {
                   xml_tag_append_end_element_tag(s, d, FALSE, FALSE);
                   return TRUE;
                 },
                 ">", G_MAXINT, TRUE}),
    CaseName);

class EndElement : public CallTable {};
TEST_P(EndElement, LowersCounterThenWritesEndTag) {
  RunCase();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndElement,
    ::testing::Values(CallCase{"IndentedByLoweredCounter", 2,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "item", d, TRUE);
                               },
                               "  </item>\n", 1, TRUE},
                      CallCase{"NotIndentedWhenNotAsked", 2,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "item", d,
                                                            FALSE);
                               },
                               "</item>\n", 1, TRUE},
                      CallCase{"IndentFlagOfTwoActsAsTrue", 3,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "item", d, 2);
                               },
                               "    </item>\n", 2, TRUE},
                      CallCase{"IndentIgnoredWithoutCounter", kNoCounter,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "item", d, TRUE);
                               },
                               "</item>\n", kNoCounter, TRUE},
                      CallCase{"NameWrittenAsGiven", kNoCounter,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "a&b", d, TRUE);
                               },
                               "</a&b>\n", kNoCounter, TRUE},
                      CallCase{"CounterAtZeroEntersErrorState", 0,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "item", d, TRUE);
                               },
                               "", -1, FALSE},
                      CallCase{"NegativeCounterLoweredAgain", -1,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "item", d, TRUE);
                               },
                               "", -2, FALSE},
                      CallCase{"MinimumCounterStaysAtMinimum", G_MININT,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "item", d, TRUE);
                               },
                               "", G_MININT, FALSE},
                      CallCase{"MaximumCounterLowered", G_MAXINT,
                               [](GString *s, gint *d) {
                                 return xml_tag_end_element(s, "item", d, TRUE);
                               },
                               "</item>\n", G_MAXINT - 1, TRUE}),
    CaseName);

class TextElement : public CallTable {};
TEST_P(TextElement, WritesWholeElementOnOneLine) {
  RunCase();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextElement,
    ::testing::Values(
        CallCase{"IndentedWithEscapedText", 1,
                 [](GString *s, gint *d) {
                   return xml_tag_text_element(s, "title", "x & y", d);
                 },
                 "  <title>x &amp; y</title>\n", 1, TRUE},
        CallCase{"EmptyText", 0,
                 [](GString *s, gint *d) {
                   return xml_tag_text_element(s, "title", "", d);
                 },
                 "<title></title>\n", 0, TRUE},
        CallCase{"WithoutCounterNotIndented", kNoCounter,
                 [](GString *s, gint *d) {
                   return xml_tag_text_element(s, "title", "t", d);
                 },
                 "<title>t</title>\n", kNoCounter, TRUE},
        CallCase{"AllFiveMarkupCharactersEscaped", kNoCounter,
                 [](GString *s, gint *d) {
                   return xml_tag_text_element(s, "t", "<a href=\"x\">'&'</a>",
                                               d);
                 },
                 "<t>&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/"
                 "a&gt;</t>\n",
                 kNoCounter, TRUE},
        CallCase{"MultiLineTextKeptAsGiven", 1,
                 [](GString *s, gint *d) {
                   return xml_tag_text_element(s, "t", "one\ntwo", d);
                 },
                 "  <t>one\ntwo</t>\n", 1, TRUE},
        CallCase{"NegativeCounterRefused", -1,
                 [](GString *s, gint *d) {
                   return xml_tag_text_element(s, "title", "x", d);
                 },
                 "", -1, FALSE},
        CallCase{"MaximumCounterComesBackUnchanged", G_MAXINT,
                 [](GString *s, gint *d) {
                   return xml_tag_text_element(s, "t", "x", d);
                 },
                 "<t>x</t>\n", G_MAXINT, TRUE}),
    CaseName);

} // namespace
