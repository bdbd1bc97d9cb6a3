// Whole documents and sequences of calls sharing one counter.

#include "xmltag_fixture.h"

namespace {

using Document = XmlTagTest;

// Runs sequences of calls on the fixture's string and checks the accumulated text together with
// the counter, which each test owns and passes by address. Finishing a start tag with ">" raises
// the counter, an end tag lowers it, and a "/>" tag or a text element leaves it alone. Indentation
// is two spaces per level, so a wrong count also shows up as wrong text in later lines.
TEST_F(Document, SixLineDocumentIsExact) {
  gint depth = 0;

  EXPECT_EQ(xml_tag_start_element(out_, "root", &depth, TRUE, FALSE, TRUE,
                                  "version", "1.0", NULL),
            TRUE);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(xml_tag_text_element(out_, "title", "A & B", &depth), TRUE);
  EXPECT_EQ(depth, 1);
  // The start tag is left open and the counter stays at 1; the finishing call below makes it 2.
  EXPECT_EQ(
      xml_tag_start_element(out_, "item", &depth, FALSE, FALSE, FALSE, NULL),
      TRUE);
  xml_tag_append_key_value_attribute(out_, "id", "7");
  xml_tag_append_end_element_tag(out_, &depth, FALSE, TRUE);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(xml_tag_start_element(out_, "flag", &depth, TRUE, TRUE, TRUE, "on",
                                  "yes", NULL),
            TRUE);
  EXPECT_EQ(depth, 2);
  // The end tag lowers the counter before indenting: 2 becomes 1, so "</item>" gets two spaces,
  // like its start tag.
  EXPECT_EQ(xml_tag_end_element(out_, "item", &depth, TRUE), TRUE);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(xml_tag_end_element(out_, "root", &depth, TRUE), TRUE);
  EXPECT_EQ(depth, 0);

  EXPECT_EQ(appended(), "<root version=\"1.0\">\n"
                        "  <title>A &amp; B</title>\n"
                        "  <item id=\"7\">\n"
                        "    <flag on=\"yes\"/>\n"
                        "  </item>\n"
                        "</root>\n");
}

// Both ways start at depth 1, so the comparison covers indentation as well as attributes and the
// counter.
TEST_F(Document, TagInPiecesEqualsTagInOneCall) {
  gint whole_depth = 1;
  GString *whole = g_string_new(nullptr);
  xml_tag_start_element(whole, "item", &whole_depth, TRUE, FALSE, TRUE, "a",
                        "1", "b", "x<y", NULL);

  gint depth = 1;
  xml_tag_start_element(out_, "item", &depth, FALSE, FALSE, FALSE, "a", "1",
                        NULL);
  xml_tag_append_key_value_attribute(out_, "b", "x<y");
  xml_tag_append_end_element_tag(out_, &depth, FALSE, TRUE);

  // The literal text is checked too, because two equally wrong results would still match each
  // other.
  EXPECT_EQ(appended(), "  <item a=\"1\" b=\"x&lt;y\">\n");
  EXPECT_EQ(appended(), whole->str);
  EXPECT_EQ(depth, whole_depth);
  EXPECT_EQ(depth, 2);
  g_string_free(whole, TRUE);
}

TEST_F(Document, EndTagsLineUpWithStartTags) {
  gint depth = 0;
  for (const char *name : {"a", "b", "c"})
    xml_tag_start_element(out_, name, &depth, TRUE, FALSE, TRUE, NULL);
  // Three start tags have taken the counter to 3, hence six spaces before "<d>"; the end tags then
  // print at 2, 1 and 0.
  xml_tag_text_element(out_, "d", "text", &depth);
  for (const char *name : {"c", "b", "a"})
    xml_tag_end_element(out_, name, &depth, TRUE);

  EXPECT_EQ(appended(), "<a>\n"
                        "  <b>\n"
                        "    <c>\n"
                        "      <d>text</d>\n"
                        "    </c>\n"
                        "  </b>\n"
                        "</a>\n");
  EXPECT_EQ(depth, 0);
}

// One end tag too many puts the counter into its error state: every
// element-level call is then refused until the counter is non-negative.
TEST_F(Document, ErrorStateRefusesUntilCounterIsReset) {
  gint depth = 0;

  // A refused end tag still lowers the counter, from 0 to -1 and then to -2, but writes nothing.
  // The refused start and text calls leave it at -2.
  EXPECT_EQ(xml_tag_end_element(out_, "root", &depth, TRUE), FALSE);
  EXPECT_EQ(depth, -1);
  EXPECT_EQ(xml_tag_end_element(out_, "root", &depth, TRUE), FALSE);
  EXPECT_EQ(depth, -2);
  EXPECT_EQ(
      xml_tag_start_element(out_, "root", &depth, TRUE, FALSE, TRUE, NULL),
      FALSE);
  EXPECT_EQ(xml_tag_text_element(out_, "title", "x", &depth), FALSE);
  EXPECT_EQ(depth, -2);
  EXPECT_EQ(appended(), "");

  // Finishing a tag counts regardless of the sign, and so can end the state.
  xml_tag_append_end_element_tag(out_, &depth, FALSE, FALSE);
  // The two finishes take the counter from -2 through -1 to 0. Only the second asks for a newline,
  // which gives ">>\n".
  xml_tag_append_end_element_tag(out_, &depth, FALSE, TRUE);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(xml_tag_text_element(out_, "title", "x", &depth), TRUE);
  EXPECT_EQ(appended(), ">>\n<title>x</title>\n");

  // Setting the counter by hand also ends the error state; the end tag lowers 1 to 0 and so is not
  // indented.
  depth = 1;
  EXPECT_EQ(xml_tag_end_element(out_, "root", &depth, TRUE), TRUE);
  EXPECT_EQ(appended(), ">>\n<title>x</title>\n</root>\n");
}

// The pieces of a tag do not look at the counter: a caller who ignores the
// refused start gets an attribute and a finish on their own.
TEST_F(Document, PiecesAfterARefusedStartAreWrittenAlone) {
  gint depth = -1;

  EXPECT_EQ(
      xml_tag_start_element(out_, "item", &depth, FALSE, FALSE, FALSE, NULL),
      FALSE);
  xml_tag_append_key_value_attribute(out_, "id", "7");
  xml_tag_append_end_element_tag(out_, &depth, FALSE, FALSE);

  EXPECT_EQ(appended(), " id=\"7\">");
  EXPECT_EQ(depth, 0);
}

// The entries alone come to 318,890 bytes, so the string must grow many times with its earlier
// content intact. Each entry closes itself, so the counter stays at 1 and the indentation never
// changes.
TEST_F(Document, GrowsStringFarBeyondItsFirstAllocation) {
  gint depth = 0;
  std::string expected;
  xml_tag_start_element(out_, "list", &depth, TRUE, FALSE, TRUE, NULL);
  expected += "<list>\n";
  for (int i = 0; i < 10000; ++i) {
    std::string value = std::to_string(i);
    xml_tag_start_element(out_, "entry", &depth, TRUE, TRUE, TRUE, "n",
                          value.c_str(), "v", "a&b", NULL);
    expected += "  <entry n=\"" + value + "\" v=\"a&amp;b\"/>\n";
  }
  xml_tag_end_element(out_, "list", &depth, TRUE);
  expected += "</list>\n";

  EXPECT_EQ(appended(), expected);
  EXPECT_EQ(depth, 0);
}

} // namespace
