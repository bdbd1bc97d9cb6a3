// README.md's recipe "A document larger than memory", flush_to_fd as
// examples/recipes.h holds it: a document written out as it goes is the
// document written whole, through writes that take only a part of what
// they are given or fail with EINTR, as the kernel's do when a signal
// interrupts them; a failed write is reported, with the string holding
// what was not written; and the threshold is the length at which it
// writes.

#include "stream_document.h"
#include "xmltag.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The recipe's write() goes through this, which passes each call on to the
// real one unless a test has scripted what the calls do.
static ssize_t scripted_write(int fd, const void *buf, size_t count);
#define write scripted_write
#include "recipes.h"
#undef write

namespace {

// What the next calls of write() do, in turn: write at most that many bytes
// of what they are given (kInterrupted: fail with EINTR before writing any,
// kFails: fail with EIO), the script starting again after its last step.
constexpr gssize kInterrupted = -1;
constexpr gssize kFails = -2;
std::vector<gssize> script;
size_t step = 0;
size_t calls = 0;

} // namespace

static ssize_t scripted_write(int fd, const void *buf, size_t count) {
  calls++;
  if (script.empty())
    return write(fd, buf, count);
  const gssize most = script[step++ % script.size()];
  if (most == kInterrupted) {
    errno = EINTR;
    return -1;
  }
  if (most == kFails) {
    errno = EIO;
    return -1;
  }
  return write(fd, buf, std::min(count, static_cast<size_t>(most)));
}

namespace {

constexpr guint64 kRecords = 6000; // about 1.5 MB, two records of them large

// A file of its own, gone once the test ends, whatever happens to it.
class TempFile {
public:
  TempFile() {
    gchar *path = nullptr;
    fd_ = g_file_open_tmp("xmltag-stream-XXXXXX.xml", &path, nullptr);
    if (path != nullptr)
      unlink(path);
    g_free(path);
  }
  ~TempFile() {
    if (fd_ >= 0)
      close(fd_);
  }
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  int fd() const {
    return fd_;
  }

  // All it holds.
  std::string Contents() const {
    std::string contents;
    char chunk[65536];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd_, chunk, sizeof chunk, at)) > 0) {
      contents.append(chunk, static_cast<size_t>(n));
      at += n;
    }
    return contents;
  }

private:
  int fd_ = -1;
};

// BETWEEN for stream_document: flushes at THRESHOLD after each call. It
// keeps the first error, or what a flush that did not empty the string
// left in it, and then flushes no more (a string never emptied would be
// written again whole at each call).
struct Flusher {
  int fd;
  gsize threshold;
  GError *error = nullptr;
  gsize left = 0;

  void operator()(GString *xml) {
    if (error != nullptr || left != 0)
      return;
    if (flush_to_fd(xml, fd, threshold, &error) && xml->len >= threshold)
      left = xml->len;
  }
};

class StreamRecipe : public ::testing::Test {
protected:
  void SetUp() override {
    script.clear();
    step = 0;
    calls = 0;
    ASSERT_GE(file_.fd(), 0);
  }
  void TearDown() override {
    script.clear();
  }

  // The document written through flush_to_fd at THRESHOLD, and the final
  // flush; whether the file then holds the document written whole.
  void StreamAndCompare(gsize threshold) {
    GString *whole = stream_document::WholeDocument(kRecords);
    GString *xml = g_string_new(nullptr);
    Flusher flush{file_.fd(), threshold};

    EXPECT_EQ(stream_document::WriteDocument(xml, kRecords, flush), 0);
    ASSERT_EQ(flush.error, nullptr) << flush.error->message;
    ASSERT_EQ(flush.left, 0u)
        << "a flush left the string holding its threshold or more";
    ASSERT_TRUE(flush_to_fd(xml, file_.fd(), 0, &flush.error));
    EXPECT_EQ(xml->len, 0u) << "the final flush left text in the string";

    const std::string written = file_.Contents();
    ASSERT_EQ(written.size(), whole->len);
    EXPECT_TRUE(written == std::string(whole->str, whole->len))
        << "the file differs from the document written whole";
    g_string_free(xml, TRUE);
    g_string_free(whole, TRUE);
  }

  TempFile file_;
};

TEST_F(StreamRecipe, DocumentWrittenOutAsItGoesIsTheDocumentWrittenWhole) {
  for (gsize threshold : {gsize{1}, gsize{4096}, gsize{65536}}) {
    SCOPED_TRACE("threshold " + std::to_string(threshold));
    ASSERT_EQ(ftruncate(file_.fd(), 0), 0);
    ASSERT_EQ(lseek(file_.fd(), 0, SEEK_SET), 0);
    StreamAndCompare(threshold);
  }
}

// Writes that take a few bytes, one, a block less one, and writes that a
// signal interrupts before they write anything: each goes on where the
// last stopped, and nothing is reported.
TEST_F(StreamRecipe, ShortAndInterruptedWritesGoOnWhereTheyStopped) {
  script = {1, kInterrupted, 7, 4095, kInterrupted, kInterrupted, 100};
  StreamAndCompare(4096);
}

// A write that fails after one that wrote a part: FALSE, a GError that says
// why, the part in the file and the rest, exactly, in the string; written
// out again from there, the file holds the whole.
TEST_F(StreamRecipe, FailedWriteIsReportedWithTheRestLeftInTheString) {
  const std::string text = "<a>\n  <b>some text</b>\n</a>\n";
  GString *xml = g_string_new(text.c_str());
  GError *error = nullptr;

  script = {10, kFails};
  EXPECT_FALSE(flush_to_fd(xml, file_.fd(), 1, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_IO))
      << error->message;
  EXPECT_NE(std::strstr(error->message, g_strerror(EIO)), nullptr)
      << error->message;
  g_clear_error(&error);
  EXPECT_EQ(file_.Contents(), text.substr(0, 10));
  EXPECT_EQ(std::string(xml->str, xml->len), text.substr(10));

  script.clear();
  EXPECT_TRUE(flush_to_fd(xml, file_.fd(), 1, &error));
  EXPECT_EQ(xml->len, 0u);
  EXPECT_EQ(file_.Contents(), text);
  g_string_free(xml, TRUE);
}

// A real device that takes nothing: the kernel's ENOSPC, reported as
// G_FILE_ERROR_NOSPC, and the string as it was.
TEST_F(StreamRecipe, FullDeviceIsReportedAndTheStringKept) {
  const int full = open("/dev/full", O_WRONLY);
  if (full < 0)
    GTEST_SKIP() << "no /dev/full";
  GString *xml = g_string_new("<a/>\n");
  GError *error = nullptr;

  EXPECT_FALSE(flush_to_fd(xml, full, 0, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOSPC))
      << error->message;
  EXPECT_STREQ(xml->str, "<a/>\n");
  g_clear_error(&error);
  close(full);
  g_string_free(xml, TRUE);
}

// Below its threshold the string is left alone and nothing is written, not
// even to a descriptor that would fail; at it, all of it goes.
TEST_F(StreamRecipe, ThresholdIsTheLengthAtWhichItWrites) {
  GString *xml = g_string_new("<a/>\n");
  GError *error = nullptr;

  script = {kFails};
  EXPECT_TRUE(flush_to_fd(xml, file_.fd(), xml->len + 1, &error));
  EXPECT_EQ(calls, 0u);
  EXPECT_STREQ(xml->str, "<a/>\n");

  script.clear();
  EXPECT_TRUE(flush_to_fd(xml, file_.fd(), xml->len, &error));
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(xml->len, 0u);
  EXPECT_EQ(file_.Contents(), "<a/>\n");

  EXPECT_TRUE(flush_to_fd(xml, file_.fd(), 0, &error));
  EXPECT_EQ(calls, 1u) << "an empty string was written";
  g_string_free(xml, TRUE);
}

} // namespace
