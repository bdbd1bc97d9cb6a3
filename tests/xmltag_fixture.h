// What the tests share: a string that already holds text, a counter, and a
// log capture, so that every test checks what was appended, that the old
// text is intact, and which messages GLib logged; tables of cases over
// them; and the helpers the test programs would otherwise each write.
#pragma once

#include "log_capture.h"
#include "xmltag.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

// The whole text of a string, embedded NULs included.
inline std::string Text(const GString *s) {
  return std::string(s->str, s->len);
}

// What GLib's escaping makes of `raw`, which the library's must equal.
inline std::string GlibEscaped(const std::string &raw) {
  gchar *escaped = g_markup_escape_text(raw.c_str(), -1);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

// An attribute-list argument that must never be read: reading it as a
// string crashes the test.
inline const gchar *const kUnreadable = reinterpret_cast<const gchar *>(0x1);

// A counter's value before or after a call; nullopt: the call is passed no
// counter at all.
using Depth = std::optional<gint>;
inline constexpr Depth kNoCounter = std::nullopt;

class XmlTagTest : public ::testing::Test {
protected:
  static constexpr const char *kExisting = "<!-- written before -->\n";

  void SetUp() override {
    out_ = g_string_new(kExisting);
  }

  void TearDown() override {
    EXPECT_EQ(std::string(out_->str, kExistingLength()), kExisting)
        << "text already in the string was changed";
    EXPECT_EQ(out_->str[out_->len], '\0');
    EXPECT_TRUE(log_.messages().empty())
        << "unexpected log message: " << log_.messages().front();
    g_string_free(out_, TRUE);
  }

  // What the calls so far have appended after the existing text.
  std::string appended() const {
    return std::string(out_->str + kExistingLength(),
                       out_->len - kExistingLength());
  }

  static gsize kExistingLength() {
    return std::char_traits<char>::length(kExisting);
  }

  // The counter to pass to a call: one holding `depth`, or none.
  gint *Counter(Depth depth) {
    counter_ = depth.value_or(0);
    return depth ? &counter_ : nullptr;
  }

  // What the call appended, and where it left the counter Counter() gave.
  void ExpectAppendedAndCounter(const std::string &expected, Depth after) {
    EXPECT_EQ(appended(), expected);
    if (after) {
      EXPECT_EQ(counter_, *after);
    }
  }

  GString *out_ = nullptr;
  LogCapture log_;

private:
  gint counter_ = 0;
};

// A table of cases of type Row, each row a test of its own named by its
// `name`.
template <typename Row>
class Table : public XmlTagTest, public ::testing::WithParamInterface<Row> {};

template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row> &info) {
  return info.param.name;
}
