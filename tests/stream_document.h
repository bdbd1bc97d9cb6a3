// The document the tests of README.md's recipe "A document larger than
// memory" write twice, once written out as it goes and once whole in one
// string: a root, then records of every shape the library writes (nested
// elements, start tags written in pieces, empty elements, attributes and
// text that need escaping, several scripts), one in 4096 of them holding a
// text larger than any threshold the tests flush at. Nothing is allocated
// per record, so that what a streaming pass holds is the string alone.
#pragma once

#include "xmltag.h"

#include <glib.h>

namespace stream_document {

// About 150 KiB of text, a piece larger than any flush's worth.
inline const gchar *LargeText() {
  static const gchar *const text = [] {
    GString *s = g_string_new(nullptr);
    while (s->len < 150 * 1024)
      g_string_append(s, "A long line of text & <markup>, Gr\xc3\xbc\xc3\x9f"
                         "e, \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.\n");
    return g_string_free(s, FALSE);
  }();
  return text;
}

inline constexpr guint64 kLargeEvery = 4096;

// Record SEQ, with BETWEEN(xml) called after each call that makes it up:
// where the streaming pass flushes, inside a start tag left open too.
template <typename Between>
void WriteRecord(GString *xml, gint *depth, guint64 seq, Between &between) {
  static const gchar *const kWords[] = {"plain",
                                        "a & b",
                                        "<tag attr=\"v\">",
                                        "'single'",
                                        "tab\there",
                                        "Gr\xc3\xbc\xc3\x9f"
                                        "e",
                                        "\xce\xba\xce\xb1\xce\xbb\xce\xb7"
                                        "\xce\xbc\xce\xad\xcf\x81\xce\xb1",
                                        "\xf0\x9f\x91\x8b",
                                        ""};
  const gchar *word = kWords[seq % G_N_ELEMENTS(kWords)];
  const gchar *text = seq % kLargeEvery == 17
                          ? LargeText()
                          : kWords[seq / 3 % G_N_ELEMENTS(kWords)];
  const guint levels = 1 + seq % 4;
  gchar id[24];

  g_snprintf(id, sizeof id, "%" G_GUINT64_FORMAT, seq);
  for (guint level = 0; level < levels; level++) {
    xml_tag_start_element(xml, "group", depth, TRUE, FALSE, TRUE, "id", id,
                          "word", level == 0 ? word : nullptr, nullptr);
    between(xml);
  }
  xml_tag_start_element(xml, "item", depth, FALSE, FALSE, FALSE, "id", id,
                        nullptr);
  between(xml);
  xml_tag_append_key_value_attribute(xml, "word", word);
  between(xml);
  xml_tag_append_end_element_tag(xml, depth, TRUE, TRUE);
  between(xml);
  xml_tag_text_element(xml, "text", text, depth);
  between(xml);
  for (guint level = 0; level < levels; level++) {
    xml_tag_end_element(xml, "group", depth, TRUE);
    between(xml);
  }
}

// The whole document of RECORDS records, BETWEEN called as above; returns
// the counter at the end, 0 when every element was closed.
template <typename Between>
gint WriteDocument(GString *xml, guint64 records, Between &between) {
  gint depth = 0;

  g_string_append(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  xml_tag_start_element(xml, "stream", &depth, TRUE, FALSE, TRUE, nullptr);
  between(xml);
  for (guint64 seq = 0; seq < records; seq++)
    WriteRecord(xml, &depth, seq, between);
  xml_tag_end_element(xml, "stream", &depth, TRUE);
  return depth;
}

// The document whole, in one string.
inline GString *WholeDocument(guint64 records) {
  GString *xml = g_string_new(nullptr);
  auto nothing = [](GString *) {};

  WriteDocument(xml, records, nothing);
  return xml;
}

} // namespace stream_document
