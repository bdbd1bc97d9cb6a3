// Null arguments: one critical message each, with no domain and the bare
// function name, nothing appended and the counter untouched.

#include "xmltag_fixture.h"

namespace {

constexpr gint kCounter = 5;
const gchar *const kUnreadable = reinterpret_cast<const gchar *>(0x1);

struct RefusedCall {
  const char *name;
  std::function<gboolean(GString *, gint *)> call; // gets the test's string
  const char *message;
  gboolean result;
};

std::ostream &operator<<(std::ostream &os, const RefusedCall &c) {
  return os << c.name;
}

class NullArgument : public XmlTagTest,
                     public ::testing::WithParamInterface<RefusedCall> {};

TEST_P(NullArgument, WarnsOnceAndAppendsNothing) {
  gint depth = kCounter;

  gboolean result = GetParam().call(out_, &depth);

  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(log_.take(), std::vector<LogMessage>{critical(GetParam().message)});
  EXPECT_EQ(appended(), "");
  EXPECT_EQ(depth, kCounter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NullArgument,
    ::testing::Values(
        RefusedCall{"StartElementNullString",
                    [](GString *, gint *d) {
                      return xml_tag_start_element(nullptr, "a", d, TRUE, FALSE,
                                                   TRUE, kUnreadable,
                                                   kUnreadable, NULL);
                    },
                    "xml_tag_start_element: assertion 'str' failed", FALSE},
        RefusedCall{"StartElementNullName",
                    [](GString *s, gint *d) {
                      return xml_tag_start_element(s, nullptr, d, TRUE, FALSE,
                                                   TRUE, kUnreadable,
                                                   kUnreadable, NULL);
                    },
                    "xml_tag_start_element: assertion 'name' failed", FALSE},
        RefusedCall{"StartElementNullStringTestedBeforeName",
                    [](GString *, gint *d) {
                      return xml_tag_start_element(nullptr, nullptr, d, TRUE,
                                                   FALSE, TRUE, NULL);
                    },
                    "xml_tag_start_element: assertion 'str' failed", FALSE},
        RefusedCall{"StartElementNullNameTestedBeforeCounter",
                    [](GString *s, gint *) {
                      gint negative = -1;
                      return xml_tag_start_element(s, nullptr, &negative, TRUE,
                                                   FALSE, TRUE, NULL);
                    },
                    "xml_tag_start_element: assertion 'name' failed", FALSE},
        RefusedCall{"AttributeNullString",
                    [](GString *, gint *) {
                      xml_tag_append_key_value_attribute(nullptr, "k", "v");
                      return TRUE;
                    },
                    "xml_tag_append_key_value_attribute: assertion 'str' "
                    "failed",
                    TRUE},
        RefusedCall{"AttributeNullKey",
                    [](GString *s, gint *) {
                      xml_tag_append_key_value_attribute(s, nullptr, "v");
                      return TRUE;
                    },
                    "xml_tag_append_key_value_attribute: assertion 'key' "
                    "failed",
                    TRUE},
        RefusedCall{"AttributeNullValue",
                    [](GString *s, gint *) {
                      xml_tag_append_key_value_attribute(s, "k", nullptr);
                      return TRUE;
                    },
                    "xml_tag_append_key_value_attribute: assertion 'value' "
                    "failed",
                    TRUE},
        RefusedCall{"AttributeNullKeyTestedBeforeValue",
                    [](GString *s, gint *) {
                      xml_tag_append_key_value_attribute(s, nullptr, nullptr);
                      return TRUE;
                    },
                    "xml_tag_append_key_value_attribute: assertion 'key' "
                    "failed",
                    TRUE},
        RefusedCall{"AppendEndTagNullString",
                    [](GString *, gint *d) {
                      xml_tag_append_end_element_tag(nullptr, d, FALSE, TRUE);
                      return TRUE;
                    },
                    "xml_tag_append_end_element_tag: assertion 'str' failed",
                    TRUE},
        RefusedCall{"EndElementNullString",
                    [](GString *, gint *d) {
                      return xml_tag_end_element(nullptr, "a", d, TRUE);
                    },
                    "xml_tag_end_element: assertion 'str' failed", FALSE},
        RefusedCall{"EndElementNullName",
                    [](GString *s, gint *d) {
                      return xml_tag_end_element(s, nullptr, d, TRUE);
                    },
                    "xml_tag_end_element: assertion 'name' failed", FALSE},
        RefusedCall{"TextElementNullString",
                    [](GString *, gint *d) {
                      return xml_tag_text_element(nullptr, "a", "t", d);
                    },
                    "xml_tag_text_element: assertion 'str' failed", FALSE},
        RefusedCall{"TextElementNullName",
                    [](GString *s, gint *d) {
                      return xml_tag_text_element(s, nullptr, "t", d);
                    },
                    "xml_tag_text_element: assertion 'name' failed", FALSE},
        RefusedCall{"TextElementNullText",
                    [](GString *s, gint *d) {
                      return xml_tag_text_element(s, "a", nullptr, d);
                    },
                    "xml_tag_text_element: assertion 'text' failed", FALSE},
        RefusedCall{"TextElementNullNameTestedBeforeText",
                    [](GString *s, gint *d) {
                      return xml_tag_text_element(s, nullptr, nullptr, d);
                    },
                    "xml_tag_text_element: assertion 'name' failed", FALSE},
        RefusedCall{"TextElementNullTextTestedBeforeCounter",
                    [](GString *s, gint *) {
                      gint negative = -1;
                      return xml_tag_text_element(s, "a", nullptr, &negative);
                    },
                    "xml_tag_text_element: assertion 'text' failed", FALSE}),
    [](const ::testing::TestParamInfo<RefusedCall> &info) {
      return std::string(info.param.name);
    });

// A refusal because of the counter is told by the result alone.
TEST_F(XmlTagTest, CounterRefusalLogsNothing) {
  gint depth = -3;
  EXPECT_EQ(xml_tag_start_element(out_, "a", &depth, TRUE, FALSE, TRUE, NULL),
            FALSE);
  EXPECT_EQ(xml_tag_text_element(out_, "a", "t", &depth), FALSE);
  EXPECT_EQ(xml_tag_end_element(out_, "a", &depth, TRUE), FALSE);
  EXPECT_EQ(depth, -4);
  EXPECT_EQ(appended(), "");
  // TearDown fails the test if anything was logged.
}

} // namespace
