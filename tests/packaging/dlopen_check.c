/* Loads the library the way a plugin host would, into a GLib program that
 * does not link it: every name the version script exports must resolve, and
 * a document is written through the looked-up functions. */

#include "xmltag.h"
/* XMLTAG_EXPORTS: the names cmake/xmltag.map exports, as string literals,
 * generated from it when the build is configured. */
#include "xmltag_exports.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static const char *const exports[] = {XMLTAG_EXPORTS};
#define N_EXPORTS (sizeof exports / sizeof exports[0])

static int is_listed(const char *name) {
  for (size_t i = 0; i < N_EXPORTS; i++)
    if (strcmp(exports[i], name) == 0)
      return 1;
  return 0;
}

/* Only what the version script exports may be looked up by name. */
#define LOOK_UP(handle, fn)                                                    \
  if (!is_listed(#fn)) {                                                       \
    fprintf(stderr, "%s is not in the version script\n", #fn);                 \
    return 1;                                                                  \
  }                                                                            \
  __typeof__(&fn) p_##fn = (__typeof__(&fn))dlsym(handle, #fn);                \
  if (p_##fn == NULL) {                                                        \
    fprintf(stderr, "missing symbol %s\n", #fn);                               \
    return 1;                                                                  \
  }

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  for (size_t i = 0; i < N_EXPORTS; i++) {
    if (dlsym(lib, exports[i]) == NULL) {
      fprintf(stderr, "the version script exports %s, the library does not\n",
              exports[i]);
      return 1;
    }
  }

  LOOK_UP(lib, xml_tag_start_element)
  LOOK_UP(lib, xml_tag_append_key_value_attribute)
  LOOK_UP(lib, xml_tag_append_end_element_tag)
  LOOK_UP(lib, xml_tag_end_element)
  LOOK_UP(lib, xml_tag_text_element)

  GString *out = g_string_new(NULL);
  gint depth = 0;
  p_xml_tag_start_element(out, "root", &depth, TRUE, FALSE, TRUE, "version",
                          "1.0", NULL);
  p_xml_tag_text_element(out, "title", "A & B", &depth);
  p_xml_tag_start_element(out, "item", &depth, FALSE, FALSE, FALSE, NULL);
  p_xml_tag_append_key_value_attribute(out, "id", "7");
  p_xml_tag_append_end_element_tag(out, &depth, FALSE, TRUE);
  p_xml_tag_start_element(out, "flag", &depth, TRUE, TRUE, TRUE, "on", "yes",
                          NULL);
  p_xml_tag_end_element(out, "item", &depth, TRUE);
  p_xml_tag_end_element(out, "root", &depth, TRUE);

  const char *expected = "<root version=\"1.0\">\n"
                         "  <title>A &amp; B</title>\n"
                         "  <item id=\"7\">\n"
                         "    <flag on=\"yes\"/>\n"
                         "  </item>\n"
                         "</root>\n";
  int ok = strcmp(out->str, expected) == 0 && depth == 0;
  if (!ok)
    fprintf(stderr, "got (counter %d):\n%s", depth, out->str);
  g_string_free(out, TRUE);
  dlclose(lib);
  return ok ? 0 : 1;
}
