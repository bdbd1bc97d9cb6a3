// Several threads writing separate documents at once: each comes out exact.
// Built with ThreadSanitizer, any shared state in the library is reported.

#include "xmltag.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Each thread builds a document in its own string and depth counter, then stores it in its own
// result slot. After joining, the main thread compares the slots with text assembled without the
// library. The id in each owner value makes text from another thread's document show up as a
// mismatch.
constexpr int kThreads = 8;
constexpr int kEntries = 2000;

// The document thread `id` writes, by the library...
std::string WriteDocument(int id) {
  GString *out = g_string_new(nullptr);
  gint depth = 0;
  std::string owner = "thread " + std::to_string(id) + " & co";
  xml_tag_start_element(out, "log", &depth, TRUE, FALSE, TRUE, "owner",
                        owner.c_str(), NULL);
  for (int i = 0; i < kEntries; ++i) {
    std::string n = std::to_string(i);
    xml_tag_start_element(out, "entry", &depth, FALSE, FALSE, FALSE, "n",
                          n.c_str(), NULL);
    // The entry's start tag is still open here, so `by` lands after `n`; the next call closes it.
    xml_tag_append_key_value_attribute(out, "by", owner.c_str());
    xml_tag_append_end_element_tag(out, &depth, FALSE, TRUE);
    xml_tag_text_element(out, "msg", "<ok>", &depth);
    xml_tag_end_element(out, "entry", &depth, TRUE);
  }
  xml_tag_end_element(out, "log", &depth, TRUE);
  // A nonzero final depth yields text that cannot match; the copy must precede the free.
  std::string doc = depth == 0 ? std::string(out->str, out->len) : "unbalanced";
  g_string_free(out, TRUE);
  return doc;
}

// ...and spelled out.
std::string ExpectedDocument(int id) {
  std::string owner = "thread " + std::to_string(id) + " &amp; co";
  std::string doc = "<log owner=\"" + owner + "\">\n";
  for (int i = 0; i < kEntries; ++i) {
    doc += "  <entry n=\"" + std::to_string(i) + "\" by=\"" + owner + "\">\n";
    doc += "    <msg>&lt;ok&gt;</msg>\n";
    doc += "  </entry>\n";
  }
  return doc + "</log>\n";
}

TEST(Threads, SeparateDocumentsWrittenAtOnceAreExact) {
  // Sized up front, so threads write distinct elements and nothing reallocates.
  std::vector<std::string> results(kThreads);
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id)
    threads.emplace_back([id, &results] { results[id] = WriteDocument(id); });
  // Joining makes every write visible before the comparisons read it.
  for (std::thread &t : threads)
    t.join();

  for (int id = 0; id < kThreads; ++id)
    EXPECT_EQ(results[id], ExpectedDocument(id)) << "thread " << id;
}

} // namespace
