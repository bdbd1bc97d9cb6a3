// Null arguments: one critical message each, with no domain and the bare
// function name, nothing appended and the counter untouched.

#include "xmltag_fixture.h"

namespace {

// Table-driven checks that calls refused for a null argument leave no trace but one log message. A
// row holds a function and the message expected of it; the test body runs it on the fixture's
// string and a counter set to kCounter, then hands that counter to a shared checker. The signature
// given as Call sorts the rows into two suites, because a gboolean result can be compared with
// FALSE and a void one cannot. Rows with two bad arguments pin the order of the tests inside the
// library. The last test covers refusals caused by the counter, which log nothing.
constexpr gint kCounter = 5;

// A call with a null argument, made on the test's string and a counter at
// kCounter, and the one message it must log. Call is a function returning
// a gboolean (refused with FALSE) or nothing.
template <typename Call> struct RefusedCall {
  const char *name;
  std::function<Call> call;
  const char *message;
};

// GoogleTest prints a parameter through this operator when a row fails; without it the row would
// appear as a dump of its bytes. It has to stay in the namespace of RefusedCall to be found.
template <typename Call>
std::ostream &operator<<(std::ostream &os, const RefusedCall<Call> &c) {
  return os << c.name;
}

template <typename Call> class Refused : public Table<RefusedCall<Call>> {
protected:
  void ExpectWarnedOnceAndNothingAppended(gint depth) {
    // The base class depends on Call, so its members are reached through this->. Comparing whole
    // vectors makes a missing or second message fail just as a wrong text does.
    EXPECT_EQ(this->log_.take(),
              std::vector<LogMessage>{critical(this->GetParam().message)});
    EXPECT_EQ(this->appended(), "");
    EXPECT_EQ(depth, kCounter);
  }
};

using NullArgument = Refused<gboolean(GString *, gint *)>;
TEST_P(NullArgument, RefusedWithFalseWarnsOnceAndAppendsNothing) {
  gint depth = kCounter;

  // Both arguments are passed to every row; a row that supplies its own null or counter leaves the
  // matching parameter unnamed.
  const gboolean result = GetParam().call(out_, &depth);

  EXPECT_EQ(result, FALSE);
  ExpectWarnedOnceAndNothingAppended(depth);
}

using NullArgumentToVoidFunction = Refused<void(GString *, gint *)>;
TEST_P(NullArgumentToVoidFunction, WarnsOnceAndAppendsNothing) {
  gint depth = kCounter;

  GetParam().call(out_, &depth);

  ExpectWarnedOnceAndNothingAppended(depth);
}

using Valued = RefusedCall<gboolean(GString *, gint *)>;
INSTANTIATE_TEST_SUITE_P(
    Cases, NullArgument,
    ::testing::Values(
        Valued{"StartElementNullString",
               [](GString *, gint *d) {
                 // The list holds a pair ahead of its closing NULL, so the refusal happens with
                 // attributes still waiting to be read.
                 return xml_tag_start_element(nullptr, "a", d, TRUE, FALSE,
                                              TRUE, kUnreadable, kUnreadable,
                                              NULL);
               },
               "xml_tag_start_element: assertion 'str' failed"},
        Valued{"StartElementNullName",
               [](GString *s, gint *d) {
                 return xml_tag_start_element(s, nullptr, d, TRUE, FALSE, TRUE,
                                              kUnreadable, kUnreadable, NULL);
               },
               "xml_tag_start_element: assertion 'name' failed"},
        Valued{"StartElementNullStringTestedBeforeName",
               [](GString *, gint *d) {
                 // Both pointers are null, yet only the message about str is expected: the first
                 // failed test ends the call.
                 return xml_tag_start_element(nullptr, nullptr, d, TRUE, FALSE,
                                              TRUE, NULL);
               },
               "xml_tag_start_element: assertion 'str' failed"},
        Valued{"StartElementNullNameTestedBeforeCounter",
               [](GString *s, gint *) {
                 // A negative counter alone gives FALSE and no message, as
                 // CounterRefusalLogsNothing shows, so the message about name proves that the name
                 // is tested first.
                 gint negative = -1;
                 return xml_tag_start_element(s, nullptr, &negative, TRUE,
                                              FALSE, TRUE, NULL);
               },
               "xml_tag_start_element: assertion 'name' failed"},
        Valued{"EndElementNullString",
               [](GString *, gint *d) {
                 // A completed end call counts down, so a counter still at 5, not 4, shows that
                 // the refusal comes before the decrement.
                 return xml_tag_end_element(nullptr, "a", d, TRUE);
               },
               "xml_tag_end_element: assertion 'str' failed"},
        Valued{"EndElementNullName",
               [](GString *s, gint *d) {
                 return xml_tag_end_element(s, nullptr, d, TRUE);
               },
               "xml_tag_end_element: assertion 'name' failed"},
        Valued{"TextElementNullString",
               [](GString *, gint *d) {
                 return xml_tag_text_element(nullptr, "a", "t", d);
               },
               "xml_tag_text_element: assertion 'str' failed"},
        Valued{"TextElementNullName",
               [](GString *s, gint *d) {
                 return xml_tag_text_element(s, nullptr, "t", d);
               },
               "xml_tag_text_element: assertion 'name' failed"},
        Valued{"TextElementNullText",
               [](GString *s, gint *d) {
                 // Null text is an error, unlike the empty string, which is written as an element
                 // without content.
                 return xml_tag_text_element(s, "a", nullptr, d);
               },
               "xml_tag_text_element: assertion 'text' failed"},
        Valued{"TextElementNullNameTestedBeforeText",
               [](GString *s, gint *d) {
                 return xml_tag_text_element(s, nullptr, nullptr, d);
               },
               "xml_tag_text_element: assertion 'name' failed"},
        Valued{"TextElementNullTextTestedBeforeCounter",
               [](GString *s, gint *) {
                 // Same device as for the start call: were the counter tested first, the refusal
                 // would be silent and the expected message missing.
                 gint negative = -1;
                 return xml_tag_text_element(s, "a", nullptr, &negative);
               },
               "xml_tag_text_element: assertion 'text' failed"}),
    RowName<Valued>);

using Void = RefusedCall<void(GString *, gint *)>;
INSTANTIATE_TEST_SUITE_P(
    Cases, NullArgumentToVoidFunction,
    ::testing::Values(
        Void{"AttributeNullString",
             [](GString *, gint *) {
               // This function takes no counter; the lambda keeps the parameter only to fit the
               // signature shared by the suite.
               xml_tag_append_key_value_attribute(nullptr, "k", "v");
             },
             "xml_tag_append_key_value_attribute: assertion 'str' failed"},
        Void{"AttributeNullKey",
             [](GString *s, gint *) {
               xml_tag_append_key_value_attribute(s, nullptr, "v");
             },
             "xml_tag_append_key_value_attribute: assertion 'key' failed"},
        Void{"AttributeNullValue",
             [](GString *s, gint *) {
               // A null value is refused with a message here, whereas a null-valued pair in the
               // start call's list is dropped silently.
               xml_tag_append_key_value_attribute(s, "k", nullptr);
             },
             "xml_tag_append_key_value_attribute: assertion 'value' failed"},
        Void{"AttributeNullKeyTestedBeforeValue",
             [](GString *s, gint *) {
               xml_tag_append_key_value_attribute(s, nullptr, nullptr);
             },
             "xml_tag_append_key_value_attribute: assertion 'key' failed"},
        Void{"AppendEndTagNullString",
             [](GString *, gint *d) {
               xml_tag_append_end_element_tag(nullptr, d, FALSE, TRUE);
             },
             "xml_tag_append_end_element_tag: assertion 'str' failed"}),
    RowName<Void>);

// A refusal because of the counter is told by the result alone.
TEST_F(XmlTagTest, CounterRefusalLogsNothing) {
  // The counter starts below zero, so all three calls are refused although their pointers are
  // valid.
  gint depth = -3;
  EXPECT_EQ(xml_tag_start_element(out_, "a", &depth, TRUE, FALSE, TRUE, NULL),
            FALSE);
  EXPECT_EQ(xml_tag_text_element(out_, "a", "t", &depth), FALSE);
  EXPECT_EQ(xml_tag_end_element(out_, "a", &depth, TRUE), FALSE);
  // Refusal does not mean an untouched counter here: the three calls together take it from -3 to
  // -4.
  EXPECT_EQ(depth, -4);
  EXPECT_EQ(appended(), "");
  // TearDown fails the test if anything was logged.
}

} // namespace
