// Records, while alive, every message the process logs through g_log() (as
// g_return_if_fail_warning(), g_critical() and g_error() do) to a domain
// with no handler of its own, from whichever thread: GLib's default handler
// is one for the whole process. The record itself is not locked, so a test
// must not log from two threads at once while one is alive.
#pragma once

#include <glib.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct LogMessage {
  std::optional<std::string> domain; // nullopt: logged with no domain
  GLogLevelFlags level;
  std::string text;

  bool operator==(const LogMessage &other) const {
    return domain == other.domain && level == other.level && text == other.text;
  }
};

inline std::ostream &operator<<(std::ostream &os, const LogMessage &m) {
  return os << "{domain=" << (m.domain ? '"' + *m.domain + '"' : "NULL")
            << ", level=" << m.level << ", text=\"" << m.text << "\"}";
}

// A critical message with no domain, as GLib's precondition checks log them.
inline LogMessage critical(const std::string &text) {
  return {std::nullopt, G_LOG_LEVEL_CRITICAL, text};
}

// Takes over GLib's default log handler, so that messages of every domain
// (the library's and GLib's own) are recorded instead of printed; the
// handler it replaced is put back when it goes.
class LogCapture {
public:
  LogCapture()
      : previous_(g_log_set_default_handler(&LogCapture::record, this)) {}
  ~LogCapture() {
    g_log_set_default_handler(previous_, nullptr);
  }
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  const std::vector<LogMessage> &messages() const {
    return messages_;
  }
  std::vector<LogMessage> take() {
    return std::move(messages_);
  }

private:
  static void record(const gchar *domain, GLogLevelFlags level,
                     const gchar *text, gpointer self) {
    auto *capture = static_cast<LogCapture *>(self);
    capture->messages_.push_back(
        {domain ? std::optional<std::string>(domain) : std::nullopt,
         static_cast<GLogLevelFlags>(level & G_LOG_LEVEL_MASK), text});
  }

  GLogFunc previous_;
  std::vector<LogMessage> messages_;
};
