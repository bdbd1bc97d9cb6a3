// README.md's recipe "A document larger than memory" at its size: a
// document of some three hundred megabytes written out to a file by
// flush_to_fd in a process of its own, whose peak resident memory must stay
// within 16 MiB of what it had at the start, then written whole in one
// string and compared with the file, a chunk at a time.

#include "stream_document.h"
#include "xmltag.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "recipes.h"

namespace {

constexpr guint64 kRecords = 1200000;
constexpr gsize kThreshold = 64 * 1024;
constexpr long kBoundKiB = 16 * 1024;

// A field of /proc/self/status in KiB (VmRSS, VmHWM), or -1.
long StatusKiB(const char *field) {
  FILE *status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  const size_t n = std::strlen(field);

  if (status == nullptr)
    return -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, field, n) == 0 && line[n] == ':')
      kib = std::strtol(line + n + 1, nullptr, 10);
  std::fclose(status);
  return kib;
}

// What the streaming process reports.
struct Report {
  long start_kib;  // resident when it began
  long peak_kib;   // the most it was resident, when it ended
  gint depth;      // the counter at the end
  char error[256]; // empty when every flush wrote all
};

// BETWEEN for stream_document: flushes at the threshold after each call.
// On an error, or a string that a flush did not empty, it records why and
// flushes no more.
struct Flusher {
  int fd;
  Report *report;

  void operator()(GString *xml) {
    GError *error = nullptr;

    if (report->error[0] != '\0')
      return;
    if (!flush_to_fd(xml, fd, kThreshold, &error)) {
      g_strlcpy(report->error, error->message, sizeof report->error);
      g_error_free(error);
    } else if (xml->len >= kThreshold) {
      g_snprintf(report->error, sizeof report->error,
                 "a flush left %" G_GSIZE_FORMAT " bytes in the string",
                 xml->len);
    }
  }
};

// In a child process: the document written out to FD as it goes, and the
// final flush; the report written to REPORT_FD.
[[noreturn]] void StreamInChild(int fd, int report_fd) {
  Report report = {};
  GString *xml = g_string_new(nullptr);
  Flusher flush{fd, &report};
  GError *error = nullptr;

  // Linux starts a forked process's high-water mark at what it is resident
  // when forked, so the peak read at the end is this pass's own.
  report.start_kib = StatusKiB("VmRSS");
  report.depth = stream_document::WriteDocument(xml, kRecords, flush);
  if (report.error[0] == '\0' && !flush_to_fd(xml, fd, 0, &error)) {
    g_strlcpy(report.error, error->message, sizeof report.error);
    g_error_free(error);
  }
  report.peak_kib = StatusKiB("VmHWM");
  _exit(write(report_fd, &report, sizeof report) == sizeof report ? 0 : 1);
}

TEST(StreamRecipeLarge, HundredsOfMegabytesInFlatMemoryAreTheWholeDocument) {
  if (StatusKiB("VmHWM") < 0)
    GTEST_SKIP() << "no VmHWM in /proc/self/status";
  gchar *path = nullptr;
  const int fd = g_file_open_tmp("xmltag-stream-XXXXXX.xml", &path, nullptr);
  ASSERT_GE(fd, 0);
  unlink(path);
  g_free(path);
  int report_pipe[2];
  ASSERT_EQ(pipe(report_pipe), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report_pipe[0]);
    StreamInChild(fd, report_pipe[1]);
  }
  close(report_pipe[1]);
  Report report = {};
  const ssize_t got = read(report_pipe[0], &report, sizeof report);
  close(report_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the streaming process ended with status " << status;
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));
  ASSERT_STREQ(report.error, "");
  EXPECT_EQ(report.depth, 0);
  ASSERT_GT(report.start_kib, 0);
  EXPECT_LT(report.peak_kib - report.start_kib, kBoundKiB)
      << "resident at the start " << report.start_kib << " KiB, at its peak "
      << report.peak_kib << " KiB";
  std::printf("streamed: peak resident memory %ld KiB, %ld KiB above the "
              "start\n",
              report.peak_kib, report.peak_kib - report.start_kib);

  // The same document whole, and the file against it a chunk at a time.
  GString *whole = stream_document::WholeDocument(kRecords);
  EXPECT_GE(whole->len, gsize{256} << 20) << "a document too small to tell";
  static char chunk[1 << 20];
  gsize at = 0;
  ssize_t n;
  while ((n = pread(fd, chunk, sizeof chunk, static_cast<off_t>(at))) > 0) {
    const gsize len = static_cast<gsize>(n);
    ASSERT_LE(at + len, whole->len) << "the file is longer than the document";
    ASSERT_EQ(std::memcmp(chunk, whole->str + at, len), 0)
        << "the file differs from the document in the MiB from " << at;
    at += len;
  }
  EXPECT_EQ(n, 0) << "reading the file back failed";
  EXPECT_EQ(at, whole->len) << "the file is shorter than the document";
  std::printf("document: %" G_GSIZE_FORMAT " bytes\n", whole->len);
  g_string_free(whole, TRUE);
  close(fd);
}

} // namespace
