// Exact text and counter for each function, call by call: one table per
// function, one row per case, with only what that function takes and gives.

#include "xmltag_fixture.h"

#include <utility>

namespace {

// Every row of the tables below prints as its name in GoogleTest's
// messages.
template <typename Row, typename = decltype(std::declval<const Row &>().name)>
std::ostream &operator<<(std::ostream &os, const Row &row) {
  // The template's second parameter mentions Row's name member, so this overload drops out for
  // types without one. A row's other fields, a std::function among them, need not be printable.
  return os << row.name;
}

// xml_tag_start_element() with no attribute list.
struct StartTagRow {
  const char *name;
  // The counter before the call, or kNoCounter for a call that has none. Rows use -1, G_MININT and
  // G_MAXINT as real counters, so having no counter is a case apart from those values.
  Depth depth;
  const char *element;
  // A gboolean is a plain int, so rows also pass 2 and -1 to pin that a flag other than zero
  // counts as true. With close_tag FALSE the other two flags have no effect: the tag is left open
  // for more attributes.
  gboolean close_tag, self_closing, newline;
  // Indentation is two spaces a level: 3 gives six, 40 gives eighty. At 1073741824 the doubled
  // value would be 2147483648, one more than G_MAXINT, and the tag is written with no indentation
  // at all. An empty string means that the call was refused and appended nothing.
  const char *expected;
  // Only a tag that is closed and not self-closing opens a level, so 1 becomes 2 for "<item>" but
  // stays 1 for "<item/>". G_MAXINT stays as it is, since adding one would overflow.
  Depth depth_after;
  // FALSE exactly in the rows with a negative counter; those leave both the string and the counter
  // untouched.
  gboolean result;
};

using StartTag = Table<StartTagRow>;
TEST_P(StartTag, AppendsTagAndMovesCounter) {
  const StartTagRow &r = GetParam();

  // The NULL stands where the first key would and ends the attribute list at once. The function is
  // variadic and cannot tell by itself where its arguments stop, so the NULL is needed even for an
  // empty list.
  const gboolean result =
      xml_tag_start_element(out_, r.element, Counter(r.depth), r.close_tag,
                            r.self_closing, r.newline, NULL);

  // EXPECT_EQ rather than EXPECT_TRUE, because TRUE is 1 and a result of 2 has to fail.
  EXPECT_EQ(result, r.result) << "result must be exactly TRUE or FALSE";
  // Text and counter are checked together because the indentation comes from the counter before it
  // is raised: ClosedOpenWithNewline starts at 1, gets two spaces and ends at 2.
  ExpectAppendedAndCounter(r.expected, r.depth_after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, StartTag, ::testing::Values(
  //           name                                   counter     element close  self   newline  appended  counter after  result
  StartTagRow{"OpenWithoutCounter",                   kNoCounter, "item", FALSE, FALSE, FALSE,   "<item",      kNoCounter, TRUE},
  StartTagRow{"CounterAtThreeIndentsSixSpaces",       3,          "item", FALSE, FALSE, FALSE,   "      <item", 3,          TRUE},
  StartTagRow{"CounterAtZeroIsNotIndented",           0,          "item", FALSE, FALSE, FALSE,   "<item",      0,          TRUE},
  StartTagRow{"ClosedOpenRaisesCounter",              0,          "item", TRUE,  FALSE, FALSE,   "<item>",     1,          TRUE},
  StartTagRow{"ClosedOpenWithoutCounter",             kNoCounter, "item", TRUE,  FALSE, FALSE,   "<item>",     kNoCounter, TRUE},
  StartTagRow{"ClosedOpenWithNewline",                1,          "item", TRUE,  FALSE, TRUE,    "  <item>\n", 2,          TRUE},
  StartTagRow{"SelfClosingWithNewlineLeavesCounter",  1,          "item", TRUE,  TRUE,  TRUE,    "  <item/>\n", 1,          TRUE},
  StartTagRow{"LeftOpenIgnoresSelfClosingAndNewline", 0,          "item", FALSE, TRUE,  TRUE,    "<item",      0,          TRUE},
  StartTagRow{"FlagsOfTwoActAsTrue",                  0,          "item", 2,     2,     2,       "<item/>\n",  0,          TRUE},
  StartTagRow{"FlagsOfMinusOneActAsTrue",             0,          "item", -1,    FALSE, -1,      "<item>\n",   1,          TRUE},
  StartTagRow{"NameWrittenAsGiven",                   kNoCounter, "a<&\"", TRUE, FALSE, FALSE,   "<a<&\">",    kNoCounter, TRUE},
  StartTagRow{"MinimumCounterRefused",                G_MININT,   "item", TRUE,  FALSE, TRUE,    "",           G_MININT,   FALSE},
  StartTagRow{"MinusOneCounterRefused",               -1,         "item", TRUE,  FALSE, TRUE,    "",           -1,         FALSE},
  StartTagRow{"MinusOneCounterRefusedLeftOpen",       -1,         "item", FALSE, FALSE, FALSE,   "",           -1,         FALSE},
  StartTagRow{"MinimumCounterRefusedSelfClosing",     G_MININT,   "item", TRUE,  TRUE,  FALSE,   "",           G_MININT,   FALSE},
  StartTagRow{"MaximumCounterStaysAndIsNotIndented",  G_MAXINT,   "item", TRUE,  FALSE, FALSE,   "<item>",     G_MAXINT,   TRUE},
  StartTagRow{"LevelTooDeepToDoubleIsNotIndented",    1073741824, "item", FALSE, FALSE, FALSE,   "<item",      1073741824, TRUE},
  StartTagRow{"IndentLongerThanOneRunOfSpaces",       40,         "i",    FALSE, FALSE, FALSE,
              "                                        "
              "                                        <i",                    40,         TRUE}),
  RowName<StartTagRow>);
// clang-format on

// xml_tag_start_element() with an attribute list: the list is the
// argument list of a call of its own.
struct StartTagWithListCase {
  const char *name;
  Depth depth;
  // C++ cannot build a variadic argument list from data in a row, so each case holds a lambda with
  // its list written out. The string and the counter are passed in, which leaves their setup to
  // the test body.
  std::function<gboolean(GString *, gint *)> call;
  const char *expected;
  Depth depth_after;
  gboolean result;
};

using StartTagWithList = Table<StartTagWithListCase>;
TEST_P(StartTagWithList, AppendsTagWithAttributes) {
  const StartTagWithListCase &c = GetParam();

  // The counter pointer goes through the lambda to the library unchanged, so the check below sees
  // what the library did to it.
  const gboolean result = c.call(out_, Counter(c.depth));

  EXPECT_EQ(result, c.result) << "result must be exactly TRUE or FALSE";
  ExpectAppendedAndCounter(c.expected, c.depth_after);
}

// Each list is made of key and value pairs and ends with NULL as the last argument. That position
// matters to the compiler as well: tests/missing_sentinel.c relies on a call without it not
// compiling cleanly.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartTagWithList,
    ::testing::Values(
        StartTagWithListCase{"AttributesInOrderGiven", 0,
                             [](GString *s, gint *d) {
                               // The keys are out of alphabetical order on purpose: sorted output
                               // would put a before b and fail.
                               return xml_tag_start_element(
                                   s, "item", d, TRUE, TRUE, FALSE, "b", "2",
                                   "a", "1", NULL);
                             },
                             "<item b=\"2\" a=\"1\"/>", 0, TRUE},
        StartTagWithListCase{"NullValueDropsOnlyItsPair", kNoCounter,
                             [](GString *s, gint *d) {
                               // NULL ends the list only in the place of a key. Here it is the
                               // value of "a", so that pair is skipped whole, without even its
                               // leading space, and reading goes on at "b".
                               return xml_tag_start_element(
                                   s, "item", d, FALSE, FALSE, FALSE, "a", NULL,
                                   "b", "2", NULL);
                             },
                             "<item b=\"2\"", kNoCounter, TRUE},
        StartTagWithListCase{"RepeatedKeyIsWrittenTwice", kNoCounter,
                             [](GString *s, gint *d) {
                               // Keys are not compared with each other. XML forbids a repeated
                               // attribute in one tag, so a caller who needs well-formed output
                               // must keep the keys distinct.
                               return xml_tag_start_element(
                                   s, "item", d, FALSE, FALSE, FALSE, "a", "1",
                                   "a", "2", NULL);
                             },
                             "<item a=\"1\" a=\"2\"", kNoCounter, TRUE},
        StartTagWithListCase{"EmptyValue", kNoCounter,
                             [](GString *s, gint *d) {
                               // An empty value is still a value: the attribute is written as
                               // a="", unlike the NULL value above, which drops it.
                               return xml_tag_start_element(s, "item", d, FALSE,
                                                            FALSE, FALSE, "a",
                                                            "", NULL);
                             },
                             "<item a=\"\"", kNoCounter, TRUE},
        StartTagWithListCase{
            "ValueEscapedKeyAndNameWrittenAsGiven", kNoCounter,
            [](GString *s, gint *d) {
              // The same special characters appear in the element name, the key and the value, and
              // only the value comes out escaped. Names and keys must therefore be valid XML names
              // before they are passed in.
              return xml_tag_start_element(s, "a<&\"", d, FALSE, FALSE, FALSE,
                                           "k<&\"", "<&\"", NULL);
            },
            "<a<&\" k<&\"=\"&lt;&amp;&quot;\"", kNoCounter, TRUE},
        StartTagWithListCase{"ListNotReadPastNullKey", kNoCounter,
                             [](GString *s, gint *d) {
                               // The list ends at the first NULL, in the place of the second key,
                               // so neither kUnreadable argument belongs to it. The NULL after
                               // them is there for the compiler, whose sentinel check looks at the
                               // last argument.
                               return xml_tag_start_element(
                                   s, "item", d, TRUE, FALSE, FALSE, "a", "1",
                                   NULL, kUnreadable, kUnreadable, NULL);
                             },
                             "<item a=\"1\">", kNoCounter, TRUE},
        StartTagWithListCase{"NegativeCounterRefusedWithoutReadingList", -1,
                             [](GString *s, gint *d) {
                               // The counter is checked before the first key is looked at, so a
                               // refused call returns FALSE with the list unread, the string
                               // unchanged and the counter still at -1.
                               return xml_tag_start_element(
                                   s, "item", d, TRUE, FALSE, TRUE, kUnreadable,
                                   kUnreadable, NULL);
                             },
                             "", -1, FALSE}),
    RowName<StartTagWithListCase>);

// xml_tag_append_key_value_attribute(): no counter, no result.
struct AttributeRow {
  const char *name;
  const char *key;
  // Markup characters become entities, while tab, line feed and carriage return stay as they are.
  // Other control characters become hexadecimal references, so byte 01 gives &#x1; and U+0080
  // gives &#x80;. U+0085 is the exception among the C1 controls and is copied.
  const char *value;
  // Starts with a space in each row: the function writes its own separator, so calls can follow
  // one another directly after a tag that was left open.
  const char *expected;
};

using KeyValueAttribute = Table<AttributeRow>;
TEST_P(KeyValueAttribute, AppendsOneAttribute) {
  const AttributeRow &r = GetParam();

  // No counter is passed and nothing is returned, so the appended text is all there is to compare.
  xml_tag_append_key_value_attribute(out_, r.key, r.value);

  EXPECT_EQ(appended(), r.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, KeyValueAttribute, ::testing::Values(
  //            name                              key       value
  //            appended
  AttributeRow{"Plain",                           "id",     "7",
               " id=\"7\""},
  AttributeRow{"EmptyValue",                      "id",     "",
               " id=\"\""},
  AttributeRow{"AllFiveMarkupCharactersEscaped",  "v",      "&<>'\"",
               " v=\"&amp;&lt;&gt;&apos;&quot;\""},
  AttributeRow{"KeyWrittenUnescaped",             "k<&\"",  "v",
               " k<&\"=\"v\""},
  AttributeRow{"WhitespaceKeptControlCharactersReferenced",
                                                  "v",      "a\tb\nc\rd\x01" "e\x1f\x7f",
               " v=\"a\tb\nc\rd&#x1;e&#x1f;&#x7f;\""},
  AttributeRow{"Utf8KeptC1ControlsReferenced",    "v",      "caf\xc3\xa9 \xe2\x82\xac \xc2\x80\xc2\x85",
               " v=\"caf\xc3\xa9 \xe2\x82\xac &#x80;\xc2\x85\""}),
  RowName<AttributeRow>);
// clang-format on

// xml_tag_append_end_element_tag(): a counter, no result.
struct FinishRow {
  const char *name;
  // Negative counters are not refused here, unlike in xml_tag_start_element(): the tag is finished
  // and the counter raised all the same, from -1 to 0 or from G_MININT to G_MININT + 1.
  Depth depth;
  // self_closing decides both the text and the counter: "/>" leaves the counter alone, while ">"
  // opens a level and adds one, except at G_MAXINT.
  gboolean self_closing, newline;
  const char *expected;
  Depth depth_after;
};

using AppendEndElementTag = Table<FinishRow>;
TEST_P(AppendEndElementTag, FinishesOpenTag) {
  const FinishRow &r = GetParam();

  // This completes what xml_tag_start_element() leaves undone when close_tag is FALSE. That call
  // does not move the counter, so the level is counted here, once, when the tag is really closed.
  xml_tag_append_end_element_tag(out_, Counter(r.depth), r.self_closing,
                                 r.newline);

  ExpectAppendedAndCounter(r.expected, r.depth_after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AppendEndElementTag, ::testing::Values(
  //         name                               counter     self   newline  appended  counter after
  FinishRow{"OpenWithNewlineWithoutCounter",    kNoCounter, FALSE, TRUE,    ">\n",    kNoCounter},
  FinishRow{"OpenRaisesCounter",                2,          FALSE, FALSE,   ">",      3},
  FinishRow{"OpenRaisesNegativeCounterToZero",  -1,         FALSE, FALSE,   ">",      0},
  FinishRow{"OpenRaisesMinimumCounter",         G_MININT,   FALSE, FALSE,   ">",      G_MININT + 1},
  FinishRow{"SelfClosingLeavesCounter",         2,          TRUE,  TRUE,    "/>\n",   2},
  FinishRow{"SelfClosingWithoutNewline",        kNoCounter, TRUE,  FALSE,   "/>",     kNoCounter},
  FinishRow{"FlagsOfTwoActAsTrue",              2,          2,     2,       "/>\n",   2},
  FinishRow{"MaximumCounterStays",              G_MAXINT,   FALSE, FALSE,   ">",      G_MAXINT}),
  RowName<FinishRow>);
// clang-format on

// xml_tag_end_element().
struct EndElementRow {
  const char *name;
  Depth depth;
  const char *element;
  // Affects only the spaces before the tag. The counter is lowered, and a call at zero refused,
  // whether or not indentation is asked for; without a counter there is no level to indent by and
  // the flag is ignored.
  gboolean indent;
  const char *expected;
  // One less than before even when the call is refused: 0 becomes -1, and -1 becomes -2. An end
  // tag too many thus leaves the counter negative, and later start tags and text elements are
  // refused as well. G_MININT stays, since lowering it would overflow.
  Depth depth_after;
  // TRUE when the lowered counter is zero or more, or when there is no counter.
  gboolean result;
};

using EndElement = Table<EndElementRow>;
TEST_P(EndElement, LowersCounterThenWritesEndTag) {
  const EndElementRow &r = GetParam();

  // Lowering comes before indenting so that the end tag lines up with its start tag. A start tag
  // written at 1 gets two spaces and raises the counter to 2; the end tag brings it back to 1 and
  // gets two spaces again.
  const gboolean result =
      xml_tag_end_element(out_, r.element, Counter(r.depth), r.indent);

  EXPECT_EQ(result, r.result) << "result must be exactly TRUE or FALSE";
  ExpectAppendedAndCounter(r.expected, r.depth_after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, EndElement, ::testing::Values(
  //             name                                counter     element indent appended       counter after  result
  EndElementRow{"IndentedByLoweredCounter",         2,          "item", TRUE,  "  </item>\n", 1,            TRUE},
  EndElementRow{"NotIndentedWhenNotAsked",          2,          "item", FALSE, "</item>\n",   1,            TRUE},
  EndElementRow{"IndentFlagOfTwoActsAsTrue",        3,          "item", 2,     "    </item>\n", 2,          TRUE},
  EndElementRow{"IndentIgnoredWithoutCounter",      kNoCounter, "item", TRUE,  "</item>\n",   kNoCounter,   TRUE},
  EndElementRow{"NameWrittenAsGiven",               kNoCounter, "a&b",  TRUE,  "</a&b>\n",    kNoCounter,   TRUE},
  EndElementRow{"CounterAtOneEndsAtZero",           1,          "item", TRUE,  "</item>\n",   0,            TRUE},
  EndElementRow{"CounterAtZeroEntersErrorState",    0,          "item", TRUE,  "",            -1,           FALSE},
  EndElementRow{"UnindentedAtZeroEntersErrorState", 0,          "item", FALSE, "",            -1,           FALSE},
  EndElementRow{"NegativeCounterLoweredAgain",      -1,         "item", TRUE,  "",            -2,           FALSE},
  EndElementRow{"UnindentedNegativeLoweredAgain",   -1,         "item", FALSE, "",            -2,           FALSE},
  EndElementRow{"MinimumCounterStaysAtMinimum",     G_MININT,   "item", TRUE,  "",            G_MININT,     FALSE},
  EndElementRow{"UnindentedMinimumStaysAtMinimum",  G_MININT,   "item", FALSE, "",            G_MININT,     FALSE},
  EndElementRow{"IndentFlagOfTwoRefusedAtZero",     0,          "item", 2,     "",            -1,           FALSE},
  EndElementRow{"MaximumCounterLowered",            G_MAXINT,   "item", TRUE,  "</item>\n",   G_MAXINT - 1, TRUE}),
  RowName<EndElementRow>);
// clang-format on

// xml_tag_text_element(): the counter is read, never changed.
struct TextElementRow {
  const char *name;
  // A negative counter is refused as for a start tag, and G_MAXINT is too deep to indent, so that
  // element is written without spaces.
  Depth depth;
  const char *element;
  // Escaped by the same rule as an attribute value, quotes and apostrophes included, although XML
  // does not require that in text. A line feed is copied and the line after it gets no
  // indentation, because added spaces would become part of the content.
  const char *text;
  const char *expected;
  gboolean result;
};

using TextElement = Table<TextElementRow>;
TEST_P(TextElement, WritesWholeElementOnOneLine) {
  const TextElementRow &r = GetParam();

  // The counter is the last argument here, not the third as in the start and end tag functions.
  const gboolean result =
      xml_tag_text_element(out_, r.element, r.text, Counter(r.depth));

  EXPECT_EQ(result, r.result) << "result must be exactly TRUE or FALSE";
  // The starting depth is also the expected one: the element opens and closes within one call, so
  // the level is the same afterwards, and a refused call does not lower it either.
  ExpectAppendedAndCounter(r.expected, r.depth);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, TextElement, ::testing::Values(
  //              name                               counter     element  text
  //              appended                                                           result
  TextElementRow{"IndentedWithEscapedText",          1,          "title", "x & y",
                 "  <title>x &amp; y</title>\n",                                     TRUE},
  TextElementRow{"EmptyText",                        0,          "title", "",
                 "<title></title>\n",                                                TRUE},
  TextElementRow{"WithoutCounterNotIndented",        kNoCounter, "title", "t",
                 "<title>t</title>\n",                                               TRUE},
  TextElementRow{"AllFiveMarkupCharactersEscaped",   kNoCounter, "t",     "<a href=\"x\">'&'</a>",
                 "<t>&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;</t>\n", TRUE},
  TextElementRow{"NameWrittenAsGiven",               kNoCounter, "a<&",   "t",
                 "<a<&>t</a<&>\n",                                                   TRUE},
  TextElementRow{"MultiLineTextKeptAsGiven",         1,          "t",     "one\ntwo",
                 "  <t>one\ntwo</t>\n",                                              TRUE},
  TextElementRow{"NegativeCounterRefused",           -1,         "title", "x",
                 "",                                                                 FALSE},
  TextElementRow{"MinimumCounterRefused",            G_MININT,   "title", "x",
                 "",                                                                 FALSE},
  TextElementRow{"MaximumCounterNotIndented",        G_MAXINT,   "t",     "x",
                 "<t>x</t>\n",                                                       TRUE}),
  RowName<TextElementRow>);
// clang-format on

} // namespace
