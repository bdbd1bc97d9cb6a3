// For programs that watch which values reach GLib's escaping: included by
// exactly one source file of each, it defines g_markup_escape_text() itself,
// counting each call and passing it on to GLib's, so that the library's
// calls land here (the program is built with ENABLE_EXPORTS). Also the
// values such a program tries, each as an attribute value and as text.
#pragma once

#include "xmltag.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ostream>
#include <string>
#include <vector>

namespace glib_calls {

using EscapeFunction = gchar *(*)(const gchar *, gssize);

inline int g_calls = 0;
inline std::vector<std::string> g_texts;

// When set, the stand-in answers every call with a copy of this text
// instead of GLib's escaping: a GLib whose rule differs from the library's.
// The copies it handed out and g_free() has not yet freed are counted.
inline const char *g_answer = nullptr;
inline std::vector<const void *> g_answers_unfreed;

inline EscapeFunction GlibsEscape() {
  static const auto real = reinterpret_cast<EscapeFunction>(
      dlsym(RTLD_NEXT, "g_markup_escape_text"));
  return real;
}

inline std::string GlibEscaped(const std::string &raw) {
  gchar *escaped = GlibsEscape()(raw.c_str(), -1);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

struct Case {
  const char *name;
  std::string text;
  // Only printable ASCII, tab, line feed and carriage return: the library
  // escapes it itself under any GLib.
  bool plain;
};

inline std::ostream &operator<<(std::ostream &os, const Case &c) {
  return os << c.name;
}

// Every kind of byte the rule names, and UTF-8 well-formed or not, which
// the rule does not look at.
inline const std::vector<Case> &Cases() {
  static const std::vector<Case> kCases = {
      {"PrintableAscii", "plain text", true},
      {"Markup", "<a href=\"x\">'&'</a>", true},
      {"TabLineFeedCarriageReturn", "a\tb\nc\rd", true},
      {"C0Control", "a\x01z", false},
      {"Escape", "\x1b[0m", false},
      {"Delete", "\x7f", false},
      {"TwoByte", "caf\xc3\xa9 \xd0\x9c\xd0\xbe\xd1\x81", false},
      {"ThreeByte", "\xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac", false},
      {"FourByte", "\xf0\x9f\x98\x80\xf0\x90\x80\x80", false},
      {"C1ControlsAsReferences", "\xc2\x80\xc2\x84\xc2\x86\xc2\x9f", false},
      {"NextLineAndNoBreakSpaceCopied", "\xc2\x85\xc2\xa0", false},
      {"ControlAfterUtf8", "\xc3\xa9\x1f", false},
      {"OverlongTwoByte", "\xc0\x80", false},
      {"FirstSurrogate", "\xed\xa0\x80", false},
      {"AboveLastScalar", "\xf4\x90\x80\x80", false},
      {"LeadFF", "\xff", false},
      {"StrayContinuation", "\x80", false},
      {"TwoByteCutOffByAscii",
       "\xc3"
       "a",
       false},
      {"C2LastByte", "\xc2", false},
      {"C1InsideIllFormed", "\xff\xc2\x80", false},
  };
  return kCases;
}

// Writes value as an attribute value (or as text) into a new string, one
// with the default room and one with room to spare (so that the value is
// written both by measuring first and straight into the spare capacity),
// and checks the output against GLib's escaping and the number of calls
// that reached GLib: 1, with the whole value, if to_glib, else 0.
inline ::testing::AssertionResult WrittenLikeGlib(const std::string &value,
                                                  bool as_text, bool to_glib) {
  for (gsize room : {0, 4096}) {
    g_calls = 0;
    g_texts.clear();
    GString *s = g_string_sized_new(room);
    if (as_text)
      xml_tag_text_element(s, "t", value.c_str(), nullptr);
    else
      xml_tag_append_key_value_attribute(s, "k", value.c_str());
    const std::string written(s->str, s->len);
    g_string_free(s, TRUE);
    const std::string escaped = GlibEscaped(value);
    const std::string expected =
        as_text ? "<t>" + escaped + "</t>\n" : " k=\"" + escaped + "\"";
    const std::string where = room == 0 ? "" : " (room to spare)";
    if (written != expected)
      return ::testing::AssertionFailure()
             << "wrote [" << written << "], GLib escapes to [" << expected
             << "]" << where;
    if (g_calls != (to_glib ? 1 : 0))
      return ::testing::AssertionFailure()
             << g_calls << " calls reached GLib, expected " << to_glib << where;
    if (to_glib && g_texts.front() != value)
      return ::testing::AssertionFailure()
             << "GLib must get the whole text" << where;
  }
  return ::testing::AssertionSuccess();
}

} // namespace glib_calls

extern "C" gchar *g_markup_escape_text(const gchar *text, gssize length) {
  ++glib_calls::g_calls;
  glib_calls::g_texts.push_back(
      length < 0 ? std::string(text)
                 : std::string(text, static_cast<size_t>(length)));
  if (glib_calls::g_answer == nullptr)
    return glib_calls::GlibsEscape()(text, length);
  gchar *answer = g_strdup(glib_calls::g_answer);
  glib_calls::g_answers_unfreed.push_back(answer);
  return answer;
}

// GLib's g_free(), noting which of the stand-in's answers it frees; in
// parentheses, since newer GLib defines a macro of that name.
extern "C" void(g_free)(gpointer mem) {
  using Free = void (*)(gpointer);
  static const auto real = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "g_free"));
  auto &unfreed = glib_calls::g_answers_unfreed;
  for (auto it = unfreed.begin(); it != unfreed.end(); ++it)
    if (*it == mem) {
      unfreed.erase(it);
      break;
    }
  real(mem);
}
