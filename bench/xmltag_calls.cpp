// The fixed cost of each call and the cost per byte of each kind of text,
// as instructions, for bench/count.sh to count: a run makes N calls of one
// case into a string large enough never to grow, and the difference between
// the counts of two runs with different N, over the difference in N, is
// what one call costs, the loop's own work included ("loop" measures that
// alone, with an empty call in place of the library's).
//
//   xmltag_calls --cases            the cases' names, one a line
//   xmltag_calls CASE N             N calls of CASE
//   xmltag_calls --base             where the library is loaded (in hex)
//                                   and its file

#include "xmltag.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each kind of text, 1024 bytes of it: whole pieces, then ASCII.
std::string g_text;
const char *g_value = "";

extern "C" __attribute__((noinline)) void nothing(GString *, const gchar *,
                                                  gint *) {}

struct Case {
  const char *name;
  // The bytes one call writes at most, so that the string never grows.
  size_t bytes;
  void (*call)(GString *, gint *);
  // Text for the per-byte cases: a piece repeated to 1024 bytes.
  const char *piece;
  // The counter before the first call; a call that moves it puts it back.
  gint depth = 2;
};

const Case kCases[] = {
    {"loop", 0, [](GString *s, gint *d) { nothing(s, g_value, d); }, nullptr},
    {"start_tag", 16,
     [](GString *s, gint *d) {
       xml_tag_start_element(s, "item", d, FALSE, FALSE, FALSE, NULL);
     },
     nullptr},
    {"start_tag_closed", 16,
     [](GString *s, gint *d) {
       xml_tag_start_element(s, "item", d, TRUE, FALSE, TRUE, NULL);
       *d = 2;
     },
     nullptr},
    {"start_tag_one_attribute", 32,
     [](GString *s, gint *d) {
       xml_tag_start_element(s, "item", d, FALSE, FALSE, FALSE, "id", "", NULL);
     },
     nullptr},
    {"attribute", 16,
     [](GString *s, gint *) {
       xml_tag_append_key_value_attribute(s, "id", "");
     },
     nullptr},
    {"finish", 2,
     [](GString *s, gint *d) {
       xml_tag_append_end_element_tag(s, d, FALSE, FALSE);
       *d = 2;
     },
     nullptr},
    {"end_tag", 16,
     [](GString *s, gint *d) {
       xml_tag_end_element(s, "item", d, TRUE);
       *d = 2;
     },
     nullptr},
    {"text_element", 32,
     [](GString *s, gint *d) { xml_tag_text_element(s, "title", "", d); },
     nullptr},
    // Short values, as settings and interfaces hold them.
    {"short_attribute", 32,
     [](GString *s, gint *) {
       xml_tag_append_key_value_attribute(s, "name", "window-width");
     },
     nullptr},
    {"short_text_element", 32,
     [](GString *s, gint *d) { xml_tag_text_element(s, "price", "12.50", d); },
     nullptr},
    // The levels at either end of those indented without measuring: none,
    // and the sixteen of two stores of sixteen spaces.
    {"level_0_start_tag", 16,
     [](GString *s, gint *d) {
       xml_tag_start_element(s, "item", d, FALSE, FALSE, FALSE, NULL);
     },
     nullptr, 0},
    {"level_0_end_tag", 16,
     [](GString *s, gint *d) {
       xml_tag_end_element(s, "item", d, TRUE);
       *d = 1;
     },
     nullptr, 1},
    {"level_0_text_element", 32,
     [](GString *s, gint *d) { xml_tag_text_element(s, "title", "", d); },
     nullptr, 0},
    {"level_16_start_tag", 48,
     [](GString *s, gint *d) {
       xml_tag_start_element(s, "item", d, FALSE, FALSE, FALSE, NULL);
     },
     nullptr, 16},
    {"level_16_end_tag", 48,
     [](GString *s, gint *d) {
       xml_tag_end_element(s, "item", d, TRUE);
       *d = 17;
     },
     nullptr, 17},
    {"level_16_text_element", 64,
     [](GString *s, gint *d) { xml_tag_text_element(s, "title", "", d); },
     nullptr, 16},
    {"text_ascii", 32 + 6 * 1024,
     [](GString *s, gint *d) {
       xml_tag_text_element(s, "title", g_text.c_str(), d);
     },
     "plain text"},
    {"text_markup", 32 + 6 * 1024,
     [](GString *s, gint *d) {
       xml_tag_text_element(s, "title", g_text.c_str(), d);
     },
     "a<b>&'c\""},
    {"text_entities", 32 + 6 * 1024,
     [](GString *s, gint *d) {
       xml_tag_text_element(s, "title", g_text.c_str(), d);
     },
     "&<>'\""},
    {"text_two_byte", 32 + 6 * 1024,
     [](GString *s, gint *d) {
       xml_tag_text_element(s, "title", g_text.c_str(), d);
     },
     "\xd0\xba\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0 "},
    {"text_three_byte", 32 + 6 * 1024,
     [](GString *s, gint *d) {
       xml_tag_text_element(s, "title", g_text.c_str(), d);
     },
     "\xe6\x97\xa5\xe6\x9c\xac\xe6\x9d\xb1\xe4\xba\xac"},
    {"text_controls", 32 + 6 * 1024,
     [](GString *s, gint *d) {
       xml_tag_text_element(s, "title", g_text.c_str(), d);
     },
     "\x01\xc2\x80\x7f"},
};

} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--cases") == 0) {
    for (const Case &c : kCases)
      std::printf("%s\n", c.name);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--base") == 0) {
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(xml_tag_start_element), &info) == 0)
      return 1;
    std::printf("%zx %s\n", reinterpret_cast<size_t>(info.dli_fbase),
                info.dli_fname);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s --cases | --base | CASE N\n", argv[0]);
    return 2;
  }
  const long n = std::atol(argv[2]);
  for (const Case &c : kCases) {
    if (std::strcmp(c.name, argv[1]) != 0)
      continue;
    if (c.piece != nullptr) {
      /* Whole pieces only, so that no character is cut in half, and plain
       * ASCII for the few bytes left. */
      while (g_text.size() + std::strlen(c.piece) <= 1024)
        g_text += c.piece;
      g_text.resize(1024, 'a');
    }
    GString *s = g_string_sized_new(c.bytes * static_cast<size_t>(n) + 64);
    gint depth = c.depth;
    for (long i = 0; i < n; ++i)
      c.call(s, &depth);
    std::printf("%zu\n", s->len);
    g_string_free(s, TRUE);
    return 0;
  }
  std::fprintf(stderr, "unknown case %s\n", argv[1]);
  return 2;
}
