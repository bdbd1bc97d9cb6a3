// The same documents, written in one run by this library and by the
// streaming writers a GLib program could pick instead, with a bound: the
// same output appended line by line, already rendered. Two catalogs of the
// same shape: one mostly in ASCII, one in the languages a fleet's users
// write, where most values hold bytes from 0x80 up; and one in the shape
// of the formats GLib programs write (settings schemas, D-Bus
// introspection), whose values are short: ids, types, key names, prices;
// a book of long paragraphs, where the text is nearly all of it; and
// AppStream components, a real format's mix of short texts, translated
// ones with an attribute, and a paragraph of description.
//
//   xmltag_bench [--items=N] [--figures=FILE] [Google Benchmark flags]
//   xmltag_bench --census [--items=N]   what each document's values hold
//   xmltag_bench --writers   the writers' names, one a line, in table order
//   xmltag_bench --allocations [--items=N]
//       each document's allocations by this library and by the bound, for
//       bench/count.sh allocations
//   xmltag_bench --steady=ROUNDS [--items=N]
//       wall time by the steady method (bench/README.md): every writer's
//       fastest document of interleaved rounds, against this library's and
//       the bound's
//   xmltag_bench --once=WRITER [--document=DOC] [--items=N]
//       one document, for callgrind and instruction counts; WRITER none
//       prepares everything and writes nothing, for subtracting set-up.
//
// WRITER: xmltag, libxml2, tinyxml2, printf, bound. DOC: catalog
// (the default), international, settings, book, components.

#include "alloc_count.h"
#include "recipes.h"
#include "xmltag.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Item {
  std::string id, sku, category, title, description;
};

// An item of the settings document: each value a few bytes.
struct Setting {
  std::string id, type, name, value, summary, min;
};

// A chapter of the book: two attributes and paragraphs of about 4 KB.
struct Chapter {
  std::string id, title;
  std::vector<std::string> paragraphs;
};

// An AppStream component: ids and licences, a name and a summary with
// their German translations, a paragraph, a launchable, a developer.
struct Component {
  std::string id, name, name_de, summary, summary_de, paragraph, launchable,
      developer;
};

int g_items = 20000;

enum class Shape { Catalog, Settings, Book, Components };

// One document: its shape, how a catalog's text is made, its items
// (catalog items, settings or chapters), and the bound's input, its lines
// rendered.
struct Document {
  const char *name;
  Shape shape;
  std::string (*text)(std::mt19937 &, int, int);
  std::vector<Item> items;
  std::vector<Setting> settings;
  std::vector<Chapter> chapters;
  std::vector<Component> components;
  std::vector<std::string> lines;
};

std::string Text(std::mt19937 &rng, int min, int max);
std::string InternationalText(std::mt19937 &rng, int min, int max);

Document g_documents[] = {
    {"catalog", Shape::Catalog, Text, {}, {}, {}, {}, {}},
    {"international", Shape::Catalog, InternationalText, {}, {}, {}, {}, {}},
    {"settings", Shape::Settings, nullptr, {}, {}, {}, {}, {}},
    {"book", Shape::Book, nullptr, {}, {}, {}, {}, {}},
    {"components", Shape::Components, nullptr, {}, {}, {}, {}, {}},
};

const char *RootOf(const Document *doc) {
  switch (doc->shape) {
  case Shape::Settings:
    return "schema";
  case Shape::Book:
    return "book";
  case Shape::Components:
    return "components";
  default:
    return "catalog";
  }
}

// Text of 10 to 100 bytes; about a third of it needs escaping, and some of
// it is non-ASCII UTF-8.
std::string Text(std::mt19937 &rng, int min, int max) {
  static const char *const kWords[] = {
      "lorem", "ipsum", "dolor", "sit",   "amet", "catalog",
      "item",  "blue",  "steel", "frame", "12mm", "x2",
      "large", "small", "pack",  "of",    "ten"};
  static const char *const kEscaped[] = {"&", "<b>", "\"quoted\"", "it's",
                                         "a > b"};
  static const char *const kUtf8[] = {"caf\xc3\xa9",
                                      "\xc3\x9c"
                                      "bergr\xc3\xb6\xc3\x9f"
                                      "e",
                                      "\xe6\x97\xa5\xe6\x9c\xac",
                                      "\xe2\x82\xac"
                                      "5"};
  std::uniform_int_distribution<int> len(min, max);
  const size_t target = static_cast<size_t>(len(rng));
  const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
  std::string s;
  while (s.size() < target) {
    if (!s.empty())
      s += ' ';
    s += kWords[rng() % G_N_ELEMENTS(kWords)];
    if (kind < 2 && rng() % 4 == 0) // a third: markup characters
      s += std::string(" ") + kEscaped[rng() % G_N_ELEMENTS(kEscaped)];
    else if (kind == 2 && rng() % 5 == 0) // a sixth: non-ASCII
      s += std::string(" ") + kUtf8[rng() % G_N_ELEMENTS(kUtf8)];
  }
  s.resize(target);
  // Never cut a multibyte character in half.
  while (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr))
    s.pop_back();
  return s;
}

// Text of 10 to 100 bytes in one language of those a fleet's users write
// (German, Russian, Japanese, and prices and emoji among them), with the
// same third of markup characters as above; nearly every value holds bytes
// from 0x80 up.
std::string InternationalText(std::mt19937 &rng, int min, int max) {
  static const std::vector<std::vector<const char *>> kLanguages = {
      {"Gr\xc3\xb6\xc3\x9f"
       "e",
       "Stra\xc3\x9f"
       "e",
       "B\xc3\xbc"
       "cher",
       "sch\xc3\xb6n", "K\xc3\xa4se",
       "\xc3\xbc"
       "ber",
       "Rahmen", "blau", "gro\xc3\x9f"},
      {"\xd0\xba\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0",
       "\xd1\x81\xd0\xb8\xd0\xbd\xd0\xb8\xd0\xb9",
       "\xd0\xb1\xd0\xbe\xd0\xbb\xd1\x8c\xd1\x88\xd0\xbe\xd0\xb9",
       "\xd1\x81\xd1\x82\xd0\xb0\xd0\xbb\xd1\x8c",
       "\xd1\x80\xd0\xb0\xd0\xbc\xd0\xba\xd0\xb0", "12\xd0\xbc\xd0\xbc"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x9d\xb1\xe4\xba\xac",
       "\xe9\x9d\x92\xe3\x81\x84", "\xe9\x8b\xbc\xe9\x89\x84",
       "\xe5\xa4\xa7\xe3\x81\x8d\xe3\x81\x84",
       "\xe3\x83\x95\xe3\x83\xac\xe3\x83\xbc\xe3\x83\xa0"},
      {"\xe2\x82\xac"
       "5",
       "10 \xe2\x82\xac", "\xf0\x9f\x98\x80", "\xf0\x9f\x93\xa6", "caf\xc3\xa9",
       "x2"}};
  static const char *const kEscaped[] = {"&", "<b>", "\"quoted\"", "it's",
                                         "a > b"};
  std::uniform_int_distribution<int> len(min, max);
  const size_t target = static_cast<size_t>(len(rng));
  const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
  const auto &words = kLanguages[rng() % kLanguages.size()];
  std::string s;
  while (s.size() < target) {
    if (!s.empty())
      s += ' ';
    s += words[rng() % words.size()];
    if (kind < 2 && rng() % 4 == 0)
      s += std::string(" ") + kEscaped[rng() % G_N_ELEMENTS(kEscaped)];
  }
  s.resize(target);
  while (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr))
    s.pop_back();
  return s;
}

template <size_t N>
const char *Pick(std::mt19937 &rng, const char *const (&words)[N]) {
  return words[rng() % N];
}

// Settings as a schema or an interface holds them: a D-Bus type, a key
// name of one to three words, a default in GVariant's text form (strings
// in single quotes, so a share of values has markup characters) or a
// price, a summary of a few words, a small number.
Setting MakeSetting(std::mt19937 &rng, int i) {
  static const char *const kTypes[] = {"s", "b",  "u",     "i", "as",
                                       "d", "ay", "a{sv}", "t", "(ii)"};
  static const char *const kWords[] = {
      "window", "width", "show", "hidden", "files", "sort", "order", "color",
      "scheme", "font",  "size", "last",   "used",  "path", "auto",  "save"};
  static const char *const kValues[] = {"true", "false",  "0",       "42",
                                        "[]",   "'dark'", "'en_US'", "@as []"};
  Setting s;
  s.id = "k" + std::to_string(1000 + i);
  s.type = Pick(rng, kTypes);
  s.name = Pick(rng, kWords);
  for (unsigned n = rng() % 3; n > 0; --n)
    s.name += std::string("-") + Pick(rng, kWords);
  // One draw a statement: the order in which operands are evaluated is
  // the compiler's, and every architecture must write the same bytes.
  if (rng() % 4 == 0) {
    s.value = std::to_string(rng() % 100) + ".";
    s.value += std::to_string(10 + rng() % 90);
  } else {
    s.value = Pick(rng, kValues);
  }
  s.summary = std::string(Pick(rng, kWords)) + " ";
  s.summary += Pick(rng, kWords);
  s.min = std::to_string(rng() % 10);
  return s;
}

// A paragraph of prose of about 4 KB: words and punctuation, with about one
// byte in 230 a markup character (an ampersand, a quotation, an
// apostrophe) and one in 15 from 0x80 up (names and loanwords, a dash, a
// price).
std::string Paragraph(std::mt19937 &rng) {
  static const char *const kWords[] = {
      "the",   "of",      "and",     "a",      "to",      "in",     "was",
      "he",    "that",    "it",      "his",    "her",     "with",   "as",
      "had",   "for",     "she",     "not",    "at",      "but",    "on",
      "river", "window",  "letter",  "house",  "morning", "quiet",  "garden",
      "long",  "evening", "journey", "across", "under",   "before", "after"};
  static const char *const kMarkup[] = {"&", "\"so\"", "it's", "don't"};
  static const char *const kUtf8[] = {
      "caf\xc3\xa9",
      "na\xc3\xafve",
      "M\xc3\xbcller",
      "\xe2\x80\x94",
      "Z\xc3\xbcrich",
      "\xe2\x82\xac"
      "5",
      "\xc2\xbd",
      "Bront\xc3\xab",
      "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"};
  std::uniform_int_distribution<int> len(3800, 4400);
  const size_t target = static_cast<size_t>(len(rng));
  std::string s;
  while (s.size() < target) {
    if (!s.empty())
      s += rng() % 12 == 0 ? ", " : " ";
    const unsigned draw = rng() % 400;
    if (draw < 7)
      s += kMarkup[rng() % G_N_ELEMENTS(kMarkup)];
    else if (draw < 49)
      s += kUtf8[rng() % G_N_ELEMENTS(kUtf8)];
    else
      s += kWords[rng() % G_N_ELEMENTS(kWords)];
  }
  s.resize(target);
  while (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr))
    s.pop_back();
  return s + ".";
}

// Each document from a seed of its own.
void Build(Document &doc) {
  doc.items.clear();
  doc.settings.clear();
  doc.chapters.clear();
  doc.components.clear();
  if (doc.shape == Shape::Settings) {
    std::mt19937 rng(20261224);
    for (int i = 0; i < g_items; ++i)
      doc.settings.push_back(MakeSetting(rng, i));
    return;
  }
  if (doc.shape == Shape::Components) {
    // A component for every item, in the shape of a distribution's
    // AppStream catalog.
    std::mt19937 rng(20270104);
    for (int i = 0; i < g_items; ++i) {
      Component c;
      c.id = "org.example.App" + std::to_string(1000 + i);
      c.name = Text(rng, 4, 20);
      c.name_de = InternationalText(rng, 4, 20);
      c.summary = Text(rng, 20, 60);
      c.summary_de = InternationalText(rng, 20, 60);
      c.paragraph = Text(rng, 60, 200);
      c.launchable = c.id + ".desktop";
      c.developer = "The " + Text(rng, 4, 12) + " developers";
      doc.components.push_back(std::move(c));
    }
    return;
  }
  if (doc.shape == Shape::Book) {
    // A chapter of five paragraphs for every 50 items: 400 chapters, 8 MB,
    // in the full run.
    std::mt19937 rng(20270103);
    for (int i = 0; i < std::max(1, g_items / 50); ++i) {
      Chapter chapter;
      chapter.id = "chapter-" + std::to_string(1 + i);
      chapter.title = Text(rng, 10, 40);
      for (int p = 0; p < 5; ++p)
        chapter.paragraphs.push_back(Paragraph(rng));
      doc.chapters.push_back(std::move(chapter));
    }
    return;
  }
  std::mt19937 rng(20261223);
  for (int i = 0; i < g_items; ++i) {
    Item item;
    item.id = "item-" + std::to_string(100000 + i);
    item.sku = doc.text(rng, 6, 16);
    item.category = doc.text(rng, 4, 20);
    item.title = doc.text(rng, 10, 100);
    item.description = doc.text(rng, 10, 100);
    doc.items.push_back(std::move(item));
  }
}

// --- the writers; each writes one whole document and returns its size ---
//
// A catalog item is five calls of this library; a setting is eight: a
// start tag left open with its id, two attributes, the finishing ">", two
// text elements, an empty element with one attribute, an end tag.

// A text element with one attribute known at the call, as the README's
// recipe writes it: the start tag with its attribute, the text through
// append_escaped (examples/recipes.h), the end tag.
void TextWithAttribute(GString *out, const char *name, const char *key,
                       const char *value, const char *text, gint *depth) {
  xml_tag_start_element(out, name, depth, TRUE, FALSE, FALSE, key, value, NULL);
  append_escaped(out, text);
  xml_tag_end_element(out, name, depth, FALSE);
}

extern "C" __attribute__((noinline)) size_t
bench_write_xmltag(const Document *doc, GString **result) {
  GString *out = g_string_new(nullptr);
  gint depth = 0;
  xml_tag_start_element(out, RootOf(doc), &depth, TRUE, FALSE, TRUE, NULL);
  for (const Setting &s : doc->settings) {
    xml_tag_start_element(out, "key", &depth, FALSE, FALSE, FALSE, "id",
                          s.id.c_str(), NULL);
    xml_tag_append_key_value_attribute(out, "type", s.type.c_str());
    xml_tag_append_key_value_attribute(out, "name", s.name.c_str());
    xml_tag_append_end_element_tag(out, &depth, FALSE, TRUE);
    xml_tag_text_element(out, "default", s.value.c_str(), &depth);
    xml_tag_text_element(out, "summary", s.summary.c_str(), &depth);
    xml_tag_start_element(out, "range", &depth, TRUE, TRUE, TRUE, "min",
                          s.min.c_str(), NULL);
    xml_tag_end_element(out, "key", &depth, TRUE);
  }
  for (const Item &item : doc->items) {
    xml_tag_start_element(out, "item", &depth, TRUE, FALSE, TRUE, "id",
                          item.id.c_str(), "sku", item.sku.c_str(), "category",
                          item.category.c_str(), NULL);
    xml_tag_text_element(out, "title", item.title.c_str(), &depth);
    xml_tag_text_element(out, "description", item.description.c_str(), &depth);
    xml_tag_start_element(out, "available", &depth, TRUE, TRUE, TRUE, NULL);
    xml_tag_end_element(out, "item", &depth, TRUE);
  }
  for (const Component &c : doc->components) {
    xml_tag_start_element(out, "component", &depth, TRUE, FALSE, TRUE, "type",
                          "desktop-application", NULL);
    xml_tag_text_element(out, "id", c.id.c_str(), &depth);
    xml_tag_text_element(out, "metadata_license", "CC0-1.0", &depth);
    xml_tag_text_element(out, "project_license", "GPL-3.0-or-later", &depth);
    xml_tag_text_element(out, "name", c.name.c_str(), &depth);
    TextWithAttribute(out, "name", "xml:lang", "de", c.name_de.c_str(), &depth);
    xml_tag_text_element(out, "summary", c.summary.c_str(), &depth);
    TextWithAttribute(out, "summary", "xml:lang", "de", c.summary_de.c_str(),
                      &depth);
    xml_tag_start_element(out, "description", &depth, TRUE, FALSE, TRUE, NULL);
    xml_tag_text_element(out, "p", c.paragraph.c_str(), &depth);
    xml_tag_end_element(out, "description", &depth, TRUE);
    TextWithAttribute(out, "launchable", "type", "desktop-id",
                      c.launchable.c_str(), &depth);
    xml_tag_text_element(out, "developer_name", c.developer.c_str(), &depth);
    xml_tag_start_element(out, "content_rating", &depth, TRUE, TRUE, TRUE,
                          "type", "oars-1.1", NULL);
    xml_tag_end_element(out, "component", &depth, TRUE);
  }
  for (const Chapter &c : doc->chapters) {
    xml_tag_start_element(out, "chapter", &depth, TRUE, FALSE, TRUE, "id",
                          c.id.c_str(), "title", c.title.c_str(), NULL);
    for (const std::string &p : c.paragraphs)
      xml_tag_text_element(out, "para", p.c_str(), &depth);
    xml_tag_end_element(out, "chapter", &depth, TRUE);
  }
  xml_tag_end_element(out, RootOf(doc), &depth, TRUE);
  size_t size = out->len;
  if (result)
    *result = out;
  else
    g_string_free(out, TRUE);
  return size;
}

extern "C" __attribute__((noinline)) size_t
bench_write_libxml2(const Document *doc) {
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
  xmlTextWriterSetIndent(w, 1);
  xmlTextWriterSetIndentString(w, BAD_CAST "  ");
  auto x = [](const std::string &s) { return BAD_CAST s.c_str(); };
  const auto attributed = [&](const char *name, const char *key,
                              const char *value, const std::string &text) {
    xmlTextWriterStartElement(w, BAD_CAST name);
    xmlTextWriterWriteAttribute(w, BAD_CAST key, BAD_CAST value);
    xmlTextWriterWriteString(w, x(text));
    xmlTextWriterEndElement(w);
  };
  xmlTextWriterStartElement(w, BAD_CAST RootOf(doc));
  for (const Setting &s : doc->settings) {
    xmlTextWriterStartElement(w, BAD_CAST "key");
    xmlTextWriterWriteAttribute(w, BAD_CAST "id", x(s.id));
    xmlTextWriterWriteAttribute(w, BAD_CAST "type", x(s.type));
    xmlTextWriterWriteAttribute(w, BAD_CAST "name", x(s.name));
    xmlTextWriterWriteElement(w, BAD_CAST "default", x(s.value));
    xmlTextWriterWriteElement(w, BAD_CAST "summary", x(s.summary));
    xmlTextWriterStartElement(w, BAD_CAST "range");
    xmlTextWriterWriteAttribute(w, BAD_CAST "min", x(s.min));
    xmlTextWriterEndElement(w);
    xmlTextWriterEndElement(w);
  }
  for (const Item &item : doc->items) {
    xmlTextWriterStartElement(w, BAD_CAST "item");
    xmlTextWriterWriteAttribute(w, BAD_CAST "id", x(item.id));
    xmlTextWriterWriteAttribute(w, BAD_CAST "sku", x(item.sku));
    xmlTextWriterWriteAttribute(w, BAD_CAST "category", x(item.category));
    xmlTextWriterWriteElement(w, BAD_CAST "title", x(item.title));
    xmlTextWriterWriteElement(w, BAD_CAST "description", x(item.description));
    xmlTextWriterStartElement(w, BAD_CAST "available");
    xmlTextWriterEndElement(w);
    xmlTextWriterEndElement(w);
  }
  for (const Component &c : doc->components) {
    xmlTextWriterStartElement(w, BAD_CAST "component");
    xmlTextWriterWriteAttribute(w, BAD_CAST "type",
                                BAD_CAST "desktop-application");
    xmlTextWriterWriteElement(w, BAD_CAST "id", x(c.id));
    xmlTextWriterWriteElement(w, BAD_CAST "metadata_license",
                              BAD_CAST "CC0-1.0");
    xmlTextWriterWriteElement(w, BAD_CAST "project_license",
                              BAD_CAST "GPL-3.0-or-later");
    xmlTextWriterWriteElement(w, BAD_CAST "name", x(c.name));
    attributed("name", "xml:lang", "de", c.name_de);
    xmlTextWriterWriteElement(w, BAD_CAST "summary", x(c.summary));
    attributed("summary", "xml:lang", "de", c.summary_de);
    xmlTextWriterStartElement(w, BAD_CAST "description");
    xmlTextWriterWriteElement(w, BAD_CAST "p", x(c.paragraph));
    xmlTextWriterEndElement(w);
    attributed("launchable", "type", "desktop-id", c.launchable);
    xmlTextWriterWriteElement(w, BAD_CAST "developer_name", x(c.developer));
    xmlTextWriterStartElement(w, BAD_CAST "content_rating");
    xmlTextWriterWriteAttribute(w, BAD_CAST "type", BAD_CAST "oars-1.1");
    xmlTextWriterEndElement(w);
    xmlTextWriterEndElement(w);
  }
  for (const Chapter &c : doc->chapters) {
    xmlTextWriterStartElement(w, BAD_CAST "chapter");
    xmlTextWriterWriteAttribute(w, BAD_CAST "id", x(c.id));
    xmlTextWriterWriteAttribute(w, BAD_CAST "title", x(c.title));
    for (const std::string &p : c.paragraphs)
      xmlTextWriterWriteElement(w, BAD_CAST "para", x(p));
    xmlTextWriterEndElement(w);
  }
  xmlTextWriterEndElement(w);
  xmlFreeTextWriter(w); // flushes into the buffer
  size_t size = static_cast<size_t>(xmlBufferLength(buffer));
  xmlBufferFree(buffer);
  return size;
}

extern "C" __attribute__((noinline)) size_t
bench_write_tinyxml2(const Document *doc) {
  tinyxml2::XMLPrinter printer(nullptr, false);
  printer.OpenElement(RootOf(doc));
  for (const Setting &s : doc->settings) {
    printer.OpenElement("key");
    printer.PushAttribute("id", s.id.c_str());
    printer.PushAttribute("type", s.type.c_str());
    printer.PushAttribute("name", s.name.c_str());
    printer.OpenElement("default");
    printer.PushText(s.value.c_str());
    printer.CloseElement();
    printer.OpenElement("summary");
    printer.PushText(s.summary.c_str());
    printer.CloseElement();
    printer.OpenElement("range");
    printer.PushAttribute("min", s.min.c_str());
    printer.CloseElement();
    printer.CloseElement();
  }
  for (const Item &item : doc->items) {
    printer.OpenElement("item");
    printer.PushAttribute("id", item.id.c_str());
    printer.PushAttribute("sku", item.sku.c_str());
    printer.PushAttribute("category", item.category.c_str());
    printer.OpenElement("title");
    printer.PushText(item.title.c_str());
    printer.CloseElement();
    printer.OpenElement("description");
    printer.PushText(item.description.c_str());
    printer.CloseElement();
    printer.OpenElement("available");
    printer.CloseElement();
    printer.CloseElement();
  }
  const auto text = [&](const char *name, const std::string &value) {
    printer.OpenElement(name);
    printer.PushText(value.c_str());
    printer.CloseElement();
  };
  const auto attributed = [&](const char *name, const char *key,
                              const char *value, const std::string &t) {
    printer.OpenElement(name);
    printer.PushAttribute(key, value);
    printer.PushText(t.c_str());
    printer.CloseElement();
  };
  for (const Component &c : doc->components) {
    printer.OpenElement("component");
    printer.PushAttribute("type", "desktop-application");
    text("id", c.id);
    text("metadata_license", "CC0-1.0");
    text("project_license", "GPL-3.0-or-later");
    text("name", c.name);
    attributed("name", "xml:lang", "de", c.name_de);
    text("summary", c.summary);
    attributed("summary", "xml:lang", "de", c.summary_de);
    printer.OpenElement("description");
    text("p", c.paragraph);
    printer.CloseElement();
    attributed("launchable", "type", "desktop-id", c.launchable);
    text("developer_name", c.developer);
    printer.OpenElement("content_rating");
    printer.PushAttribute("type", "oars-1.1");
    printer.CloseElement();
    printer.CloseElement();
  }
  for (const Chapter &c : doc->chapters) {
    printer.OpenElement("chapter");
    printer.PushAttribute("id", c.id.c_str());
    printer.PushAttribute("title", c.title.c_str());
    for (const std::string &p : c.paragraphs) {
      printer.OpenElement("para");
      printer.PushText(p.c_str());
      printer.CloseElement();
    }
    printer.CloseElement();
  }
  printer.CloseElement();
  return static_cast<size_t>(printer.CStrSize() - 1);
}

// By hand, as GLib programs often do: indentation by printf width, each line
// formatted and escaped by g_markup_printf_escaped.
void AppendLine(GString *out, int depth, const char *format, ...)
    G_GNUC_PRINTF(3, 4);
void AppendLine(GString *out, int depth, const char *format, ...) {
  va_list args;
  va_start(args, format);
  gchar *line = g_markup_vprintf_escaped(format, args);
  va_end(args);
  g_string_append_printf(out, "%*s%s", 2 * depth, "", line);
  g_free(line);
}

extern "C" __attribute__((noinline)) size_t
bench_write_printf(const Document *doc) {
  GString *out = g_string_new(nullptr);
  const char *root = RootOf(doc);
  AppendLine(out, 0, "<%s>\n", root);
  for (const Setting &s : doc->settings) {
    AppendLine(out, 1, "<key id=\"%s\" type=\"%s\" name=\"%s\">\n",
               s.id.c_str(), s.type.c_str(), s.name.c_str());
    AppendLine(out, 2, "<default>%s</default>\n", s.value.c_str());
    AppendLine(out, 2, "<summary>%s</summary>\n", s.summary.c_str());
    AppendLine(out, 2, "<range min=\"%s\"/>\n", s.min.c_str());
    AppendLine(out, 1, "</key>\n");
  }
  for (const Item &item : doc->items) {
    AppendLine(out, 1, "<item id=\"%s\" sku=\"%s\" category=\"%s\">\n",
               item.id.c_str(), item.sku.c_str(), item.category.c_str());
    AppendLine(out, 2, "<title>%s</title>\n", item.title.c_str());
    AppendLine(out, 2, "<description>%s</description>\n",
               item.description.c_str());
    AppendLine(out, 2, "<available/>\n");
    AppendLine(out, 1, "</item>\n");
  }
  for (const Component &c : doc->components) {
    AppendLine(out, 1, "<component type=\"desktop-application\">\n");
    AppendLine(out, 2, "<id>%s</id>\n", c.id.c_str());
    AppendLine(out, 2, "<metadata_license>CC0-1.0</metadata_license>\n");
    AppendLine(out, 2, "<project_license>GPL-3.0-or-later</project_license>\n");
    AppendLine(out, 2, "<name>%s</name>\n", c.name.c_str());
    AppendLine(out, 2, "<name xml:lang=\"de\">%s</name>\n", c.name_de.c_str());
    AppendLine(out, 2, "<summary>%s</summary>\n", c.summary.c_str());
    AppendLine(out, 2, "<summary xml:lang=\"de\">%s</summary>\n",
               c.summary_de.c_str());
    AppendLine(out, 2, "<description>\n");
    AppendLine(out, 3, "<p>%s</p>\n", c.paragraph.c_str());
    AppendLine(out, 2, "</description>\n");
    AppendLine(out, 2, "<launchable type=\"desktop-id\">%s</launchable>\n",
               c.launchable.c_str());
    AppendLine(out, 2, "<developer_name>%s</developer_name>\n",
               c.developer.c_str());
    AppendLine(out, 2, "<content_rating type=\"oars-1.1\"/>\n");
    AppendLine(out, 1, "</component>\n");
  }
  for (const Chapter &c : doc->chapters) {
    AppendLine(out, 1, "<chapter id=\"%s\" title=\"%s\">\n", c.id.c_str(),
               c.title.c_str());
    for (const std::string &p : c.paragraphs)
      AppendLine(out, 2, "<para>%s</para>\n", p.c_str());
    AppendLine(out, 1, "</chapter>\n");
  }
  AppendLine(out, 0, "</%s>\n", root);
  size_t size = out->len;
  g_string_free(out, TRUE);
  return size;
}

extern "C" __attribute__((noinline)) size_t
bench_write_bound(const Document *doc) {
  GString *out = g_string_new(nullptr);
  for (const std::string &line : doc->lines)
    g_string_append_len(out, line.data(), static_cast<gssize>(line.size()));
  size_t size = out->len;
  g_string_free(out, TRUE);
  return size;
}

struct Writer {
  const char *name;
  size_t (*write)(const Document *);
};

const Writer kWriters[] = {
    {"xmltag",
     [](const Document *doc) { return bench_write_xmltag(doc, nullptr); }},
    {"libxml2", bench_write_libxml2},
    {"tinyxml2", bench_write_tinyxml2},
    {"printf", bench_write_printf},
    {"bound", bench_write_bound},
};

// The one function callgrind counts in (--toggle-collect=bench_once).
extern "C" __attribute__((noinline)) size_t bench_once(const Writer *writer,
                                                       const Document *doc) {
  return writer->write(doc);
}

void PrepareBound(Document &doc) {
  GString *text = nullptr;
  bench_write_xmltag(&doc, &text);
  doc.lines.clear();
  const char *p = text->str;
  while (*p) {
    const char *nl = std::strchr(p, '\n');
    doc.lines.emplace_back(p, static_cast<size_t>(nl - p + 1));
    p = nl + 1;
  }
  g_string_free(text, TRUE);
}

struct Job {
  const Writer *writer;
  const Document *doc;
};

void RunWriter(benchmark::State &state, Job run) {
  // One untimed document for the heap figures.
  StartCounting();
  const size_t bytes = run.writer->write(run.doc);
  StopCounting();
  const long allocations = AllocationCount();
  const long peak = PeakBytes();

  for (auto _ : state)
    benchmark::DoNotOptimize(run.writer->write(run.doc));

  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["allocs/doc"] = static_cast<double>(allocations);
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak/bytes"] =
      static_cast<double>(peak) / static_cast<double>(bytes);
}

// Prints, after the usual table, each writer's time against this library's
// and the bound's, document by document, and appends "time DOCUMENT WRITER
// MS" lines to the file of --figures= if there is one. Benchmarks are named
// WRITER/DOCUMENT.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  explicit SummaryReporter(FILE *figures)
      : ConsoleReporter(OO_Tabular), figures_(figures) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
        results_[run.run_name.function_name] = run;
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Document &doc : g_documents) {
      const std::string suffix = std::string("/") + doc.name;
      auto ours = results_.find(std::string("xmltag") + suffix);
      if (ours == results_.end())
        continue;
      const double our_time = ours->second.GetAdjustedRealTime();
      auto bound = results_.find(std::string("bound") + suffix);
      const double bound_time =
          bound == results_.end() ? 0 : bound->second.GetAdjustedRealTime();
      std::printf("\n%s\n%-10s %12s %10s %12s %10s %12s %16s %10s\n", doc.name,
                  "writer", "ms/doc", "MB/s", "allocs/doc", "bytes",
                  "peak/bytes", "time vs xmltag", "vs bound");
      for (const Writer &w : kWriters) {
        auto it = results_.find(w.name + suffix);
        if (it == results_.end())
          continue;
        const Run &r = it->second;
        const double ms = r.GetAdjustedRealTime(); // registered in ms
        const double bytes = r.counters.at("bytes");
        std::printf("%-10s %12.3f %10.1f %12.0f %10.0f %12.2f %15.2fx %9.2fx\n",
                    w.name, ms, bytes / (ms / 1e3) / 1e6,
                    r.counters.at("allocs/doc").value, bytes,
                    r.counters.at("peak/bytes").value, ms / our_time,
                    ms / bound_time);
        if (figures_)
          std::fprintf(figures_, "time %s %s %.4f\n", doc.name, w.name, ms);
      }
    }
  }

private:
  FILE *figures_;
  std::map<std::string, Run> results_;
};

// How many of each document's escaped values (five a catalog item: the id,
// sku and category attributes, the title and description texts; six a
// setting: four attributes, two texts; a chapter's two attributes and its
// paragraphs) hold a byte from 0x80 up, how many a markup character, their
// mean length, and the share of all their bytes that are from 0x80 up and
// that are markup characters.
void PrintCensus() {
  std::printf("%-14s %8s %10s %8s %11s %9s %9s\n", "document", "values",
              "non-ASCII", "markup", "mean bytes", "% high", "% markup");
  for (const Document &doc : g_documents) {
    std::vector<const std::string *> all;
    for (const Item &item : doc.items)
      all.insert(all.end(), {&item.id, &item.sku, &item.category, &item.title,
                             &item.description});
    for (const Setting &s : doc.settings)
      all.insert(all.end(),
                 {&s.id, &s.type, &s.name, &s.value, &s.summary, &s.min});
    for (const Chapter &c : doc.chapters) {
      all.insert(all.end(), {&c.id, &c.title});
      for (const std::string &p : c.paragraphs)
        all.push_back(&p);
    }
    for (const Component &c : doc.components)
      all.insert(all.end(),
                 {&c.id, &c.name, &c.name_de, &c.summary, &c.summary_de,
                  &c.paragraph, &c.launchable, &c.developer});
    long non_ascii = 0, markup = 0, bytes = 0, high_bytes = 0, markup_bytes = 0;
    for (const std::string *v : all) {
      bool high = false, special = false;
      for (unsigned char c : *v) {
        const bool is_markup = std::strchr("&<>'\"", c) != nullptr && c != 0;
        high |= c >= 0x80;
        special |= is_markup;
        high_bytes += c >= 0x80;
        markup_bytes += is_markup;
      }
      non_ascii += high;
      markup += special;
      bytes += static_cast<long>(v->size());
    }
    const double total = static_cast<double>(bytes);
    std::printf("%-14s %8zu %10ld %8ld %11.1f %9.2f %9.2f\n", doc.name,
                all.size(), non_ascii, markup,
                total / static_cast<double>(all.size()),
                100.0 * static_cast<double>(high_bytes) / total,
                100.0 * static_cast<double>(markup_bytes) / total);
  }
}

// Each document's allocations by this library and by the bound, which
// appends the same bytes to a GString of its own: lines of "DOCUMENT
// WRITER ALLOCATIONS". Counted as RunWriter counts them, one document
// each; every document was written once before (PrepareBound), so what
// GLib sets up for its first strings is counted for neither.
// Each document written by every writer once untimed (a process's first
// document costs fresh pages), then ROUNDS rounds in which every writer
// writes it once, in an order drawn afresh each round from a fixed seed, so
// that no writer always follows the same one; the fastest of each writer's
// documents is kept. What the run's allocator regime and core are is the
// caller's (scripts/bench).
void PrintSteady(int rounds) {
  std::vector<const Writer *> order;
  for (const Writer &w : kWriters)
    order.push_back(&w);
  std::mt19937 shuffle(27);
  std::printf("%-14s %-10s %12s %10s %10s\n", "document", "writer",
              "fastest/ms", "vs xmltag", "vs bound");
  for (const Document &doc : g_documents) {
    std::map<const Writer *, double> fastest;
    for (const Writer *w : order)
      benchmark::DoNotOptimize(w->write(&doc));
    for (int round = 0; round < rounds; ++round) {
      std::shuffle(order.begin(), order.end(), shuffle);
      for (const Writer *w : order) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(w->write(&doc));
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        auto kept = fastest.find(w);
        if (kept == fastest.end() || took.count() < kept->second)
          fastest[w] = took.count();
      }
    }
    const double ours = fastest[&kWriters[0]];
    const double bound = fastest[&kWriters[4]];
    for (const Writer &w : kWriters)
      std::printf("%-14s %-10s %12.4f %9.2fx %9.2fx\n", doc.name, w.name,
                  fastest[&w], fastest[&w] / ours, fastest[&w] / bound);
  }
}

void PrintAllocations() {
  for (const Document &doc : g_documents)
    for (const Writer &w : kWriters) {
      if (std::strcmp(w.name, "xmltag") != 0 &&
          std::strcmp(w.name, "bound") != 0)
        continue;
      StartCounting();
      w.write(&doc);
      StopCounting();
      std::printf("%s %s %ld\n", doc.name, w.name, AllocationCount());
    }
}

} // namespace

int main(int argc, char **argv) {
  const char *once = nullptr;
  const char *document = "catalog";
  const char *figures = nullptr;
  bool census = false;
  bool allocations = false;
  int steady = 0;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--writers") == 0) {
      for (const Writer &w : kWriters)
        std::printf("%s\n", w.name);
      return 0;
    }
  std::vector<char *> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--items=", 8) == 0)
      g_items = std::atoi(argv[i] + 8);
    else if (std::strncmp(argv[i], "--once=", 7) == 0)
      once = argv[i] + 7;
    else if (std::strncmp(argv[i], "--document=", 11) == 0)
      document = argv[i] + 11;
    else if (std::strncmp(argv[i], "--figures=", 10) == 0)
      figures = argv[i] + 10;
    else if (std::strcmp(argv[i], "--census") == 0)
      census = true;
    else if (std::strcmp(argv[i], "--allocations") == 0)
      allocations = true;
    else if (std::strncmp(argv[i], "--steady=", 9) == 0)
      steady = std::atoi(argv[i] + 9);
    else
      rest.push_back(argv[i]);
  }
  // Every document, even for one: what is counted in a document depends a
  // little on the memory in use (how the GString's growth copies).
  for (Document &doc : g_documents)
    Build(doc);
  for (Document &doc : g_documents)
    PrepareBound(doc);
  if (census) {
    PrintCensus();
    return 0;
  }
  if (allocations) {
    PrintAllocations();
    return 0;
  }
  if (steady > 0) {
    PrintSteady(steady);
    return 0;
  }
  if (once) {
    const Document *doc = nullptr;
    for (const Document &d : g_documents)
      if (std::strcmp(d.name, document) == 0)
        doc = &d;
    if (doc == nullptr) {
      std::fprintf(stderr, "unknown document %s\n", document);
      return 2;
    }
    if (std::strcmp(once, "none") == 0) {
      std::printf("0\n");
      return 0;
    }
    for (const Writer &w : kWriters)
      if (std::strcmp(w.name, once) == 0) {
        std::printf("%zu\n", bench_once(&w, doc));
        return 0;
      }
    std::fprintf(stderr, "unknown writer %s\n", once);
    return 2;
  }

  for (const Document &doc : g_documents)
    for (const Writer &w : kWriters)
      benchmark::RegisterBenchmark(
          (std::string(w.name) + "/" + doc.name).c_str(), RunWriter,
          Job{&w, &doc})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();

  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  FILE *figures_file = figures ? std::fopen(figures, "a") : nullptr;
  if (figures && !figures_file) {
    std::perror(figures);
    return 2;
  }
  SummaryReporter reporter(figures_file);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (figures_file)
    std::fclose(figures_file);
  benchmark::Shutdown();
  xmlCleanupParser();
  return 0;
}
