// The library's escaping against GLib's over whole input spaces: every
// Unicode scalar value, alone and between ASCII at every lane of a block,
// and every string of one to three bytes. Millions of calls: these run
// apart from valgrind. The canary (tests/canary_test.cpp) runs them again
// with the library's own escaping forced on, whatever the running GLib.

#include "xmltag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr gunichar kLastScalar = 0x10ffff;

bool IsScalar(gunichar c) {
  return c != 0 && (c < 0xd800 || c > 0xdfff) && c <= kLastScalar;
}

std::string Utf8(gunichar c) {
  gchar bytes[6];
  return std::string(bytes, static_cast<size_t>(g_unichar_to_utf8(c, bytes)));
}

// The bytes as C would write them, so that a difference in a byte that is
// not printable ASCII shows.
std::string Shown(const std::string &bytes) {
  gchar *shown = g_strescape(bytes.c_str(), nullptr);
  std::string result(shown);
  g_free(shown);
  return result;
}

// Escapes raw as an attribute value into a string kept between calls, and
// says where the output first differs from GLib's escaping, if it does.
class Escaper {
public:
  Escaper() : str_(g_string_sized_new(1 << 16)) {}
  ~Escaper() {
    g_string_free(str_, TRUE);
  }
  Escaper(const Escaper &) = delete;
  Escaper &operator=(const Escaper &) = delete;

  ::testing::AssertionResult LikeGlib(const char *raw) {
    g_string_truncate(str_, 0);
    xml_tag_append_key_value_attribute(str_, "k", raw);
    gchar *oracle = g_markup_escape_text(raw, -1);
    const size_t len = std::strlen(oracle);
    const bool same = str_->len == len + 5 &&
                      std::memcmp(str_->str + 4, oracle, len) == 0 &&
                      str_->str[str_->len - 1] == '"';
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (!same) {
      size_t at = 0;
      while (at < len && at + 4 < str_->len && str_->str[at + 4] == oracle[at])
        ++at;
      result =
          ::testing::AssertionFailure()
          << "differs from GLib at byte " << at << ": wrote ["
          << Shown(std::string(str_->str + 4, str_->len - 4).substr(at, 24))
          << "], GLib [" << Shown(std::string(oracle + at).substr(0, 24))
          << "]";
    }
    g_free(oracle);
    return result;
  }

private:
  GString *str_;
};

TEST(EveryScalarValue, AloneLikeGlib) {
  Escaper escaper;
  for (gunichar c = 1; c <= kLastScalar; ++c) {
    if (IsScalar(c)) {
      ASSERT_TRUE(escaper.LikeGlib(Utf8(c).c_str())) << "U+" << std::hex << c;
    }
  }
}

// Each value starts at lane `lane` of a block, between ASCII letters, with
// markup now and then, so that its bytes take every lane and the longer
// ones cross into the next block. Many values go into one string.
TEST(EveryScalarValue, AtEveryLaneLikeGlib) {
  Escaper escaper;
  for (size_t lane = 0; lane < 16; ++lane) {
    SCOPED_TRACE("lane " + std::to_string(lane));
    std::string s;
    gunichar first = 1;
    for (gunichar c = 1; c <= kLastScalar + 1; ++c) {
      if (s.size() >= 60000 || c > kLastScalar) {
        ASSERT_TRUE(escaper.LikeGlib(s.c_str()))
            << "values U+" << std::hex << first << " to U+" << c - 1;
        s.clear();
        first = c;
        if (c > kLastScalar)
          break;
      }
      if (!IsScalar(c))
        continue;
      s += (c % 7 == 0) ? '&' : 'x';
      while (s.size() % 16 != lane)
        s += 'a';
      s += Utf8(c);
    }
  }
}

// Every string of one to three bytes: each byte value before, after and
// between every other, whatever UTF-8 makes of them.
TEST(EveryShortString, OneToThreeBytesLikeGlib) {
  Escaper escaper;
  char s[4] = {};
  for (int a = 1; a < 256; ++a) {
    s[0] = static_cast<char>(a);
    s[1] = '\0';
    ASSERT_TRUE(escaper.LikeGlib(s)) << a;
    for (int b = 1; b < 256; ++b) {
      s[1] = static_cast<char>(b);
      s[2] = '\0';
      ASSERT_TRUE(escaper.LikeGlib(s)) << a << " " << b;
      for (int c = 1; c < 256; ++c) {
        s[2] = static_cast<char>(c);
        ASSERT_TRUE(escaper.LikeGlib(s)) << a << " " << b << " " << c;
      }
    }
  }
}

} // namespace
