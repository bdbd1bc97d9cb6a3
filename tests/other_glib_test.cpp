// What each GLib release gets from the library, with the release chosen by
// this program: it defines glib_major_version and glib_minor_version itself
// (tests/other_glib_version.c), and g_markup_escape_text() as a counting
// stand-in for GLib's (tests/glib_calls.h). Under a release whose rule the
// library knows, no value reaches GLib; under any other, each value with a
// byte other than printable ASCII, tab, line feed and carriage return goes
// whole to GLib, and the rest the library escapes itself. Either way the
// output is the running GLib's escaping. The releases are those of the
// table in tests/glib_releases.h: each of its entries is checked here.

#include "glib_calls.h"
#include "glib_releases.h"

#include <string>

extern "C" void set_running_glib_version(unsigned int major,
                                         unsigned int minor);

namespace {

using glib_calls::Case;
using glib_calls::WrittenLikeGlib;

using glib_releases::kReleases;
using glib_releases::Release;

// Puts back the release the program started as.
class RunningGlib : public ::testing::Test {
protected:
  void TearDown() override {
    set_running_glib_version(glib_major_version_at_start_,
                             glib_minor_version_at_start_);
  }
  const unsigned int glib_major_version_at_start_ = glib_major_version;
  const unsigned int glib_minor_version_at_start_ = glib_minor_version;
};

// The three ways a value is written, and the text each appends for a value
// that escapes to `escaped`.
struct ValueCall {
  const char *how;
  void (*write)(GString *, const char *value);
  std::string (*expected)(const std::string &escaped);
};

const ValueCall kValueCalls[] = {
    {"attribute",
     [](GString *s, const char *v) {
       xml_tag_append_key_value_attribute(s, "k", v);
     },
     [](const std::string &e) { return " k=\"" + e + "\""; }},
    {"listed attribute",
     [](GString *s, const char *v) {
       xml_tag_start_element(s, "e", nullptr, TRUE, TRUE, FALSE, "k", v, NULL);
     },
     [](const std::string &e) { return "<e k=\"" + e + "\"/>"; }},
    {"text",
     [](GString *s, const char *v) {
       xml_tag_text_element(s, "t", v, nullptr);
     },
     [](const std::string &e) { return "<t>" + e + "</t>\n"; }},
};

class OtherGlib : public RunningGlib,
                  public ::testing::WithParamInterface<Case> {};

// In short text and across a block, after ASCII and after markup.
TEST_P(OtherGlib, ValueReachesGlibOnlyUnderAnUnknownRelease) {
  const Case &c = GetParam();
  for (const Release &release : kReleases) {
    set_running_glib_version(release.major, release.minor);
    for (size_t before : {0, 13, 17})
      for (char around : {'a', '&'}) {
        const std::string value = std::string(before, around) + c.text;
        for (bool as_text : {false, true})
          ASSERT_TRUE(
              WrittenLikeGlib(value, as_text, !release.known && !c.plain))
              << "GLib " << release.major << "." << release.minor << ", after "
              << before << " of '" << around << "'"
              << (as_text ? " as text" : " as attribute value");
      }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, OtherGlib,
                         ::testing::ValuesIn(glib_calls::Cases()),
                         ::testing::PrintToStringParamName());

// Every minor version of the major versions around 2, one value that GLib
// must escape under a release the library does not know: the gate agrees
// with the table's reading of itself between and beyond its entries, which
// is what tests/glib_calls_test.cpp expects of the running GLib.
TEST_F(RunningGlib, EveryReleaseAsTheTableSays) {
  for (unsigned int major : {1u, 2u, 3u})
    for (unsigned int minor = 0; minor < 128; ++minor) {
      set_running_glib_version(major, minor);
      ASSERT_TRUE(WrittenLikeGlib("caf\xc3\xa9", false,
                                  !glib_releases::Known(major, minor)))
          << "GLib " << major << "." << minor;
    }
}

// Byte by byte, which values go to GLib under a release the library does
// not know: one holding any byte but printable ASCII, tab, line feed and
// carriage return goes whole, and the library escapes the others itself.
// Each byte 01 to 7F, and a few above, with its escaping, under every
// release of the table (none goes to GLib under a known one).
struct Byte {
  guchar byte;
  const char *escaped;
  bool to_glib;
};

// clang-format off
const Byte kBytes[] = {
  {0x01, "&#x1;", true},  {0x02, "&#x2;", true},   {0x03, "&#x3;", true},   {0x04, "&#x4;", true},
  {0x05, "&#x5;", true},  {0x06, "&#x6;", true},   {0x07, "&#x7;", true},   {0x08, "&#x8;", true},
  {0x09, "\t", false},    {0x0a, "\n", false},     {0x0b, "&#xb;", true},   {0x0c, "&#xc;", true},
  {0x0d, "\r", false},    {0x0e, "&#xe;", true},   {0x0f, "&#xf;", true},   {0x10, "&#x10;", true},
  {0x11, "&#x11;", true}, {0x12, "&#x12;", true},  {0x13, "&#x13;", true},  {0x14, "&#x14;", true},
  {0x15, "&#x15;", true}, {0x16, "&#x16;", true},  {0x17, "&#x17;", true},  {0x18, "&#x18;", true},
  {0x19, "&#x19;", true}, {0x1a, "&#x1a;", true},  {0x1b, "&#x1b;", true},  {0x1c, "&#x1c;", true},
  {0x1d, "&#x1d;", true}, {0x1e, "&#x1e;", true},  {0x1f, "&#x1f;", true},
  {0x20, " ", false},     {0x21, "!", false},      {0x22, "&quot;", false}, {0x23, "#", false},
  {0x24, "$", false},     {0x25, "%", false},      {0x26, "&amp;", false},  {0x27, "&apos;", false},
  {0x28, "(", false},     {0x29, ")", false},      {0x2a, "*", false},      {0x2b, "+", false},
  {0x2c, ",", false},     {0x2d, "-", false},      {0x2e, ".", false},      {0x2f, "/", false},
  {0x30, "0", false},     {0x31, "1", false},      {0x32, "2", false},      {0x33, "3", false},
  {0x34, "4", false},     {0x35, "5", false},      {0x36, "6", false},      {0x37, "7", false},
  {0x38, "8", false},     {0x39, "9", false},      {0x3a, ":", false},      {0x3b, ";", false},
  {0x3c, "&lt;", false},  {0x3d, "=", false},      {0x3e, "&gt;", false},   {0x3f, "?", false},
  {0x40, "@", false},     {0x41, "A", false},      {0x42, "B", false},      {0x43, "C", false},
  {0x44, "D", false},     {0x45, "E", false},      {0x46, "F", false},      {0x47, "G", false},
  {0x48, "H", false},     {0x49, "I", false},      {0x4a, "J", false},      {0x4b, "K", false},
  {0x4c, "L", false},     {0x4d, "M", false},      {0x4e, "N", false},      {0x4f, "O", false},
  {0x50, "P", false},     {0x51, "Q", false},      {0x52, "R", false},      {0x53, "S", false},
  {0x54, "T", false},     {0x55, "U", false},      {0x56, "V", false},      {0x57, "W", false},
  {0x58, "X", false},     {0x59, "Y", false},      {0x5a, "Z", false},      {0x5b, "[", false},
  {0x5c, "\\", false},    {0x5d, "]", false},      {0x5e, "^", false},      {0x5f, "_", false},
  {0x60, "`", false},     {0x61, "a", false},      {0x62, "b", false},      {0x63, "c", false},
  {0x64, "d", false},     {0x65, "e", false},      {0x66, "f", false},      {0x67, "g", false},
  {0x68, "h", false},     {0x69, "i", false},      {0x6a, "j", false},      {0x6b, "k", false},
  {0x6c, "l", false},     {0x6d, "m", false},      {0x6e, "n", false},      {0x6f, "o", false},
  {0x70, "p", false},     {0x71, "q", false},      {0x72, "r", false},      {0x73, "s", false},
  {0x74, "t", false},     {0x75, "u", false},      {0x76, "v", false},      {0x77, "w", false},
  {0x78, "x", false},     {0x79, "y", false},      {0x7a, "z", false},      {0x7b, "{", false},
  {0x7c, "|", false},     {0x7d, "}", false},      {0x7e, "~", false},      {0x7f, "&#x7f;", true},
  {0x80, "\x80", true},   {0xc2, "\xc2", true},    {0xff, "\xff", true},
};
// clang-format on

// Where in a value the byte stands: alone, first and last of values that
// span blocks, and between markup, the rest of the value escaped as given.
struct Around {
  const char *where;
  const char *before, *before_escaped, *after, *after_escaped;
};

const Around kAround[] = {
    {"alone", "", "", "", ""},
    {"first", "", "", " then <markup> & 'quotes' over two blocks",
     " then &lt;markup&gt; &amp; &apos;quotes&apos; over two blocks"},
    {"last", "over two blocks, \"quotes\" & <markup> then ",
     "over two blocks, &quot;quotes&quot; &amp; &lt;markup&gt; then ", "", ""},
    {"between markup", "x<", "x&lt;", ">y", "&gt;y"},
};

TEST_F(RunningGlib, EachByteSendsItsValueToGlibOrNot) {
  int rows[256] = {};
  for (const Byte &b : kBytes)
    ++rows[b.byte];
  for (int c = 0x01; c <= 0x7f; ++c)
    ASSERT_EQ(rows[c], 1) << "byte " << c << " in the table";

  for (const Release &release : kReleases) {
    set_running_glib_version(release.major, release.minor);
    for (const Byte &b : kBytes)
      for (const Around &a : kAround) {
        const bool to_glib = b.to_glib && !release.known;
        const std::string value =
            a.before + std::string(1, static_cast<char>(b.byte)) + a.after;
        const std::string escaped =
            std::string(a.before_escaped) + b.escaped + a.after_escaped;
        for (const ValueCall &call : kValueCalls)
          for (gsize room : {gsize{0}, gsize{1024}}) {
            const auto where = [&] {
              return ::testing::Message()
                     << "byte 0x" << std::hex << int{b.byte} << std::dec << " "
                     << a.where << ", " << call.how << ", GLib "
                     << release.major << "." << release.minor << ", " << room
                     << " bytes of room";
            };
            glib_calls::g_texts.clear();
            GString *s = g_string_sized_new(room);
            call.write(s, value.c_str());
            EXPECT_EQ(std::string(s->str, s->len), call.expected(escaped))
                << where();
            g_string_free(s, TRUE);
            EXPECT_EQ(glib_calls::g_texts, to_glib
                                               ? std::vector<std::string>{value}
                                               : std::vector<std::string>{})
                << where();
            if (HasFailure())
              return;
          }
      }
  }
}

// Under a release the library does not know, what GLib answers is what
// is written, byte for byte, whatever it is, and GLib's copy is freed: a
// stand-in answers with text that differs from the library's rule, longer
// than the widest escaping of the value and shorter than the value, around
// the lengths at which a copy changes how it is made.
struct Answer {
  const char *name;
  const char *value;
  const char *answer;
};

std::ostream &operator<<(std::ostream &os, const Answer &a) {
  return os << a.name;
}

class GlibAnswers : public RunningGlib,
                    public ::testing::WithParamInterface<Answer> {
protected:
  void TearDown() override {
    glib_calls::g_answer = nullptr;
    RunningGlib::TearDown();
  }
};

TEST_P(GlibAnswers, WrittenAsGlibAnswersAndFreed) {
  const Answer &a = GetParam();
  set_running_glib_version(2, 92);
  glib_calls::g_answer = a.answer;
  for (const ValueCall &call : kValueCalls)
    for (gsize room : {gsize{0}, gsize{1024}}) {
      glib_calls::g_calls = 0;
      GString *s = g_string_sized_new(room);
      call.write(s, a.value);
      EXPECT_EQ(std::string(s->str, s->len), call.expected(a.answer))
          << call.how << ", " << room << " bytes of room";
      EXPECT_EQ(s->str[s->len], '\0') << call.how;
      EXPECT_EQ(glib_calls::g_calls, 1) << call.how;
      EXPECT_TRUE(glib_calls::g_answers_unfreed.empty())
          << call.how << ": GLib's copy was not freed";
      glib_calls::g_answers_unfreed.clear();
      g_string_free(s, TRUE);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DifferentRule, GlibAnswers, ::testing::Values(
  Answer{"ReferenceForNonAscii",      "caf\xc3\xa9",  "caf&#xe9;"},
  Answer{"NextLineAsReference",       "\xc2\x85",     "&#x85;"},
  Answer{"Empty",                     "\x01\x02",     ""},
  Answer{"FifteenBytes",              "\x01",         "&#x0001;&#x01;x"},
  Answer{"SixteenBytes",              "\x01",         "&#x0001;&#x0001;"},
  Answer{"SeventeenBytes",            "\x01",         "&#x0001;&#x0001;x"},
  Answer{"LongerThanWidestEscaping",  "\x7f",
         "[a control character that this GLib describes at length]"}),
  ::testing::PrintToStringParamName());
// clang-format on

// A start tag's listed values are decided one by one: only the one that
// GLib must escape reaches it.
TEST(OtherGlibStartTag, OnlyTheValueGlibMustEscapeReachesIt) {
  set_running_glib_version(2, 92);
  glib_calls::g_calls = 0;
  glib_calls::g_texts.clear();
  GString *s = g_string_new(nullptr);
  xml_tag_start_element(s, "e", nullptr, TRUE, TRUE, FALSE, "a", "x<y", "b",
                        "caf\xc3\xa9\x01", "c", "\"", NULL);
  EXPECT_EQ(std::string(s->str, s->len),
            "<e a=\"x&lt;y\" b=\"caf\xc3\xa9&#x1;\" c=\"&quot;\"/>");
  EXPECT_EQ(glib_calls::g_calls, 1);
  EXPECT_EQ(glib_calls::g_texts, std::vector<std::string>{"caf\xc3\xa9\x01"});
  g_string_free(s, TRUE);
  set_running_glib_version(2, 74);
}

} // namespace
