// libFuzzer target: turns its input into a sequence of calls of all five
// functions, with arbitrary bytes for every string, null pointers wherever a
// pointer goes, any flag values and counters at their limits, and checks
// after every call what the library promises:
//
//  - text already in the string is never changed;
//  - a refused call (FALSE, or a critical warning) appends nothing;
//  - the counter moves only as documented for each function;
//  - the text a value or text produced holds no raw '<' or '"', and '&' only
//    to start a reference, whatever bytes it was given; it is exactly what
//    GLib's own escaping gives;
//  - warnings come one at a time, with no domain and the bare function name.
//
// Any string argument may instead point into the string being appended to,
// at any offset up to and including its terminator, as the library allows;
// the call must then write it as it stood when the call began, although
// appending overwrites its terminator and may move the buffer.
//
// Crashes, leaks and undefined behaviour are left to the sanitizers.

#include "attribute_list.h"
#include "xmltag.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxCalls = 64;
// Counters this high are never indented; starting at least kMaxCalls above
// the limit, no sequence of calls can bring one down to a level whose
// indentation would take gigabytes.
constexpr gint kUnindentedFrom = G_MAXINT / 2 + 1 + kMaxCalls;
// Inputs point into the string only while it is shorter than this: one that
// starts near the beginning copies all of it, escaped perhaps six times
// over, and the string would soon outgrow memory and time.
constexpr size_t kAliasedBelow = 4096;

struct LogState {
  int count = 0;
  bool had_domain = false;
  GLogLevelFlags level{};
  std::string text;
};
LogState g_log;

void RecordLog(const gchar *domain, GLogLevelFlags level, const gchar *text,
               gpointer) {
  g_log.count++;
  g_log.had_domain = domain != nullptr;
  g_log.level = static_cast<GLogLevelFlags>(level & G_LOG_LEVEL_MASK);
  g_log.text = text;
}

[[noreturn]] void Fail(const char *what, std::string_view detail = {}) {
  std::fprintf(stderr, "INVARIANT BROKEN: %s\n", what);
  if (!detail.empty())
    std::fprintf(stderr, "  appended: [%.*s]\n",
                 static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void Require(bool ok, const char *what, std::string_view detail = {}) {
  if (!ok)
    Fail(what, detail);
}

gint Raised(gint v) {
  return v == G_MAXINT ? v : v + 1;
}
gint Lowered(gint v) {
  return v == G_MININT ? v : v - 1;
}

// Two spaces per level; levels of 0 or less, or too deep to double, none.
std::string Indent(const gint *depth, gint level) {
  if (depth == nullptr || level <= 0 || level > G_MAXINT / 2)
    return {};
  return std::string(2 * static_cast<size_t>(level), ' ');
}

// Walks what one call appended, piece by piece.
class Appended {
public:
  explicit Appended(std::string_view text) : all_(text), rest_(text) {}

  void Literal(std::string_view piece, const char *what) {
    Require(rest_.substr(0, piece.size()) == piece, what, all_);
    rest_.remove_prefix(piece.size());
  }

  // An escaped value or text: nothing in it can end an attribute value or
  // start markup, and it is byte for byte what GLib's escaping gives.
  void Escaped(const char *raw) {
    gchar *oracle = g_markup_escape_text(raw, -1);
    std::string expected(oracle);
    g_free(oracle);
    std::string_view got = rest_.substr(0, expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      Require(got[i] != '<', "raw '<' in escaped text", all_);
      Require(got[i] != '"', "raw '\"' in escaped text", all_);
      if (got[i] == '&')
        Require(StartsReference(got.substr(i)),
                "'&' that does not start a reference", all_);
    }
    Require(got == expected, "escaped text differs from GLib's escaping", all_);
    rest_.remove_prefix(expected.size());
  }

  void End() {
    Require(rest_.empty(), "unexpected text appended", all_);
  }

  std::string_view all() const {
    return all_;
  }

private:
  static bool StartsReference(std::string_view s) {
    for (std::string_view ref : {"&amp;", "&lt;", "&gt;", "&apos;", "&quot;"})
      if (s.substr(0, ref.size()) == ref)
        return true;
    size_t i = 3;
    if (s.substr(0, 3) != "&#x")
      return false;
    while (i < s.size() && g_ascii_isxdigit(s[i]))
      ++i;
    return i > 3 && i < s.size() && s[i] == ';';
  }

  std::string_view all_;
  std::string_view rest_;
};

class Session {
public:
  explicit Session(FuzzedDataProvider &in) : in_(in) {
    std::string existing = in_.ConsumeRandomLengthString(16);
    out_ =
        g_string_new_len(existing.data(), static_cast<gssize>(existing.size()));
  }
  ~Session() {
    g_string_free(out_, TRUE);
  }

  void Run() {
    for (int call = 0; call < kMaxCalls && in_.remaining_bytes() > 0; ++call)
      OneCall();
  }

private:
  // A string argument that is not null: its text as the library must read
  // it, and, when it lies in the output string, where it starts there.
  struct Input {
    std::string text;
    std::optional<size_t> offset;
  };
  using MaybeInput = std::optional<Input>;

  // An argument that must not be null, by the name a refusal gives it.
  struct Required {
    bool given;
    const char *name;
  };

  MaybeInput MaybeString() {
    switch (in_.ConsumeIntegralInRange(0, 9)) {
    case 0:
      return std::nullopt;
    case 1:
      if (out_->len < kAliasedBelow) {
        // Counted back from the terminator, so that the empty string at the
        // terminator and the short tails a call overwrites first cost the
        // least input. Nothing is appended before the call, so the text read
        // now is the text the call must use.
        size_t offset =
            out_->len - in_.ConsumeIntegralInRange<size_t>(0, out_->len);
        return Input{out_->str + offset, offset};
      }
      [[fallthrough]];
    default:
      // The library sees a C string: up to the first NUL byte.
      return Input{in_.ConsumeRandomLengthString(24).c_str(), std::nullopt};
    }
  }

  // Only valid until out_ changes, and until the Input moves: a short
  // std::string keeps its bytes inside itself. Taken for every argument
  // after all are drawn, just before the call.
  const char *Ptr(const MaybeInput &s) const {
    if (!s)
      return nullptr;
    return s->offset ? out_->str + *s->offset : s->text.c_str();
  }

  gboolean Flag() {
    switch (in_.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return FALSE;
    case 1:
      return TRUE;
    default:
      return in_.ConsumeIntegral<gboolean>();
    }
  }

  // The counter for the next call: none, kept from the last call, or set
  // anew, limits included.
  gint *Depth() {
    switch (in_.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return nullptr;
    case 4:
      counter_ = in_.ConsumeIntegralInRange(-3, 40);
      break;
    case 5:
      counter_ = in_.PickValueInArray(
          {G_MININT, G_MININT + 1, -1, 0, G_MAXINT - 1, G_MAXINT});
      break;
    case 6:
      counter_ = in_.ConsumeIntegralInRange(kUnindentedFrom, G_MAXINT);
      break;
    case 7:
      counter_ = in_.ConsumeIntegralInRange(G_MININT, -1);
      break;
    default:
      break;
    }
    return &counter_;
  }

  // One call of one of the five functions, with the checks every call
  // shares after the checks of its own.
  void OneCall() {
    before_.assign(out_->str, out_->len);
    depth_ = Depth();
    counter_before_ = counter_;
    str_ = in_.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : out_;
    logs_before_ = g_log.count;
    missing_ = nullptr;
    refused_ = false;

    std::optional<gboolean> result;
    switch (in_.ConsumeIntegralInRange(0, 4)) {
    case 0:
      result = StartElement();
      break;
    case 1:
      AppendAttribute();
      break;
    case 2:
      FinishTag();
      break;
    case 3:
      result = EndElement();
      break;
    default:
      result = TextElement();
      break;
    }

    std::string_view appended = Written().all();
    Require(out_->str[out_->len] == '\0', "string lost its terminating NUL");
    if (result)
      Require(*result == (refused_ ? FALSE : TRUE),
              "result is not exactly TRUE or FALSE as the call went");
    if (refused_) {
      Require(appended.empty(), "refused call appended text", appended);
      if (missing_)
        ExpectCounter(counter_before_, "warning call moved the counter");
    }
  }

  gboolean StartElement() {
    auto name = MaybeString();
    gboolean close = Flag(), self = Flag(), newline = Flag();
    std::vector<MaybeInput> list;
    int pairs = in_.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < 2 * pairs; ++i)
      list.push_back(MaybeString());
    // Only now: growing the list may have moved the strings it holds.
    std::vector<const char *> args;
    for (const auto &s : list)
      args.push_back(Ptr(s));
    const char *name_arg = Ptr(name);
    gboolean result = attribute_list::CallWithList(args, [&](auto... a) {
      return xml_tag_start_element(str_, name_arg, depth_, close, self, newline,
                                   a..., NULL);
    });
    if (Refused("xml_tag_start_element",
                {{str_ != nullptr, "str"}, {name.has_value(), "name"}}, true)) {
      ExpectCounter(counter_before_, "refused start moved the counter");
      return result;
    }
    Appended a = Written();
    a.Literal(Indent(depth_, counter_before_), "indentation");
    a.Literal("<" + name->text, "element name");
    // Up to the first null key; a pair with a null value is dropped.
    for (size_t i = 0; i + 1 < list.size() && list[i]; i += 2)
      if (list[i + 1])
        Attribute(a, *list[i], *list[i + 1]);
    if (close)
      Finish(a, self, newline);
    else
      ExpectCounter(counter_before_, "open start tag moved the counter");
    a.End();
    return result;
  }

  void AppendAttribute() {
    auto key = MaybeString(), value = MaybeString();
    xml_tag_append_key_value_attribute(str_, Ptr(key), Ptr(value));
    if (Refused("xml_tag_append_key_value_attribute",
                {{str_ != nullptr, "str"},
                 {key.has_value(), "key"},
                 {value.has_value(), "value"}},
                false))
      return;
    Appended a = Written();
    Attribute(a, *key, *value);
    a.End();
  }

  void FinishTag() {
    gboolean self = Flag(), newline = Flag();
    xml_tag_append_end_element_tag(str_, depth_, self, newline);
    if (Refused("xml_tag_append_end_element_tag", {{str_ != nullptr, "str"}},
                false))
      return;
    Appended a = Written();
    Finish(a, self, newline);
    a.End();
  }

  gboolean EndElement() {
    auto name = MaybeString();
    gboolean indent = Flag();
    gboolean result = xml_tag_end_element(str_, Ptr(name), depth_, indent);
    if (Refused("xml_tag_end_element",
                {{str_ != nullptr, "str"}, {name.has_value(), "name"}}, false))
      return result;
    ExpectCounter(Lowered(counter_before_),
                  "end tag did not lower the counter by one");
    // Lowered below 0: the error state, entered without a message.
    refused_ = depth_ && counter_ < 0;
    if (refused_)
      return result;
    Appended a = Written();
    a.Literal(indent ? Indent(depth_, counter_) : "", "indentation");
    a.Literal("</" + name->text + ">\n", "end tag");
    a.End();
    return result;
  }

  gboolean TextElement() {
    auto name = MaybeString(), text = MaybeString();
    gboolean result = xml_tag_text_element(str_, Ptr(name), Ptr(text), depth_);
    ExpectCounter(counter_before_, "text element moved the counter");
    if (Refused("xml_tag_text_element",
                {{str_ != nullptr, "str"},
                 {name.has_value(), "name"},
                 {text.has_value(), "text"}},
                true))
      return result;
    Appended a = Written();
    a.Literal(Indent(depth_, counter_before_), "indentation");
    a.Literal("<" + name->text + ">", "start tag");
    a.Escaped(text->text.c_str());
    a.Literal("</" + name->text + ">\n", "end tag");
    a.End();
    return result;
  }

  // Whether the call must have been refused: for the first of the REQUIRED
  // arguments that is null, with its warning; for a negative counter, when
  // the function stops at one (STOPS_AT_NEGATIVE), without any.
  bool Refused(const char *function, std::initializer_list<Required> required,
               bool stops_at_negative) {
    for (const Required &r : required)
      if (!r.given) {
        missing_ = r.name;
        break;
      }
    ExpectWarning(function);
    refused_ = missing_ || (stops_at_negative && depth_ && counter_before_ < 0);
    return refused_;
  }

  // Checks the warning that a null argument must give, or that none came.
  void ExpectWarning(const char *function) {
    if (missing_ == nullptr) {
      Require(g_log.count == logs_before_, "message logged without cause");
      return;
    }
    Require(g_log.count == logs_before_ + 1, "not exactly one warning");
    Require(!g_log.had_domain, "warning has a log domain");
    Require(g_log.level == G_LOG_LEVEL_CRITICAL, "warning is not critical");
    std::string expected =
        std::string(function) + ": assertion '" + missing_ + "' failed";
    Require(g_log.text == expected, "wrong warning text", g_log.text);
  }

  // What the call appended; first of all, the old text must be intact.
  Appended Written() const {
    Require(out_->len >= before_.size() &&
                std::memcmp(out_->str, before_.data(), before_.size()) == 0,
            "text already in the string was changed");
    return Appended(std::string_view(out_->str + before_.size(),
                                     out_->len - before_.size()));
  }

  void ExpectCounter(gint expected, const char *what) const {
    if (depth_)
      Require(counter_ == expected, what);
  }

  static void Attribute(Appended &a, const Input &key, const Input &value) {
    a.Literal(" " + key.text + "=\"", "attribute key");
    a.Escaped(value.text.c_str());
    a.Literal("\"", "attribute end");
  }

  // How a start tag is finished, in xml_tag_start_element() or
  // xml_tag_append_end_element_tag(): "/>" leaves the counter alone, ">"
  // raises it; then a line feed if asked.
  void Finish(Appended &a, gboolean self, gboolean newline) const {
    a.Literal(self ? "/>" : ">", "tag finish");
    if (newline)
      a.Literal("\n", "line end");
    ExpectCounter(self ? counter_before_ : Raised(counter_before_),
                  "finishing a tag moved the counter wrongly");
  }

  FuzzedDataProvider &in_;
  GString *out_;
  gint counter_ = 0;

  // The call being checked: the string's text before it, its arguments'
  // string and counter, the counter's value before it, the messages logged
  // before it, the required argument it was given null, whether it was
  // refused.
  std::string before_;
  GString *str_ = nullptr;
  gint *depth_ = nullptr;
  gint counter_before_ = 0;
  int logs_before_ = 0;
  const char *missing_ = nullptr;
  bool refused_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool logging_captured =
      (g_log_set_default_handler(RecordLog, nullptr), true);
  (void)logging_captured;

  FuzzedDataProvider in(data, size);
  Session(in).Run();
  return 0;
}
