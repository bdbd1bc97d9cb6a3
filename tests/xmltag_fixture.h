// A string that already holds text, a counter, and a log capture: every test
// checks what was appended, that the old text is intact, and which messages
// GLib logged.
#pragma once

#include "log_capture.h"
#include "xmltag.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>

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

  GString *out_ = nullptr;
  LogCapture log_;
};

// One call of the library on a counter in a given state, and what it must
// give. A counter of nullopt means the call is passed no counter at all.
struct CallCase {
  const char *name;
  std::optional<gint> depth;
  std::function<gboolean(GString *, gint *)> call;
  const char *expected;
  std::optional<gint> depth_after;
  gboolean result;
};

inline std::ostream &operator<<(std::ostream &os, const CallCase &c) {
  return os << c.name;
}

class CallTable : public XmlTagTest,
                  public ::testing::WithParamInterface<CallCase> {
protected:
  void RunCase() {
    const CallCase &c = GetParam();
    gint counter = c.depth.value_or(0);
    gint *depth = c.depth ? &counter : nullptr;

    gboolean result = c.call(out_, depth);

    EXPECT_EQ(result, c.result) << "result must be exactly TRUE or FALSE";
    EXPECT_EQ(appended(), c.expected);
    if (c.depth) {
      EXPECT_EQ(counter, *c.depth_after);
    }
  }
};

inline std::string CaseName(const ::testing::TestParamInfo<CallCase> &info) {
  return info.param.name;
}
