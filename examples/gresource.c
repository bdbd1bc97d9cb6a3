/* Writes a GResource manifest and prints it: two prefixes, files with
 * aliases, compression, and names in several scripts with markup
 * characters in them. The files it names are the caller's to make: the
 * test in tests/formats creates them, runs `glib-compile-resources` and
 * reads every resource back with g_resource_load().
 *
 * scripts/run-example gresource builds and runs it. By hand:
 *
 *   xmltag_example_gresource > example.gresource.xml
 *   glib-compile-resources --sourcedir=DIR example.gresource.xml
 */

#include "recipes.h"

#include <xmltag.h>

#include <stdio.h>

struct file {
  const gchar *path;  /* below --sourcedir */
  const gchar *alias; /* NULL: the resource is named by its path */
  gboolean compressed;
};

struct resource {
  const gchar *prefix;
  const struct file *files;
  gsize n_files;
};

static const struct file texts[] = {
    {"texts/grüße.txt", NULL, FALSE},
    {"texts/greek & more.txt", "καλημέρα.txt", TRUE},
    {"texts/japanese.txt", "help/日本語.txt", FALSE},
    {"data/'quoted' <name>.txt", NULL, TRUE},
};

static const struct file icons[] = {
    {"icons/wave.svg", "👋.svg", FALSE},
};

static const struct resource resources[] = {
    {"/org/example/xmltag", texts, G_N_ELEMENTS(texts)},
    {"/org/example/xmltag/icons", icons, G_N_ELEMENTS(icons)},
};

int main(void) {
  GString *xml = g_string_new(NULL);
  gint depth = 0;

  g_string_append(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  xml_tag_start_element(xml, "gresources", &depth, TRUE, FALSE, TRUE, NULL);
  for (gsize r = 0; r < G_N_ELEMENTS(resources); r++) {
    const struct resource *res = &resources[r];

    xml_tag_start_element(xml, "gresource", &depth, TRUE, FALSE, TRUE, "prefix",
                          res->prefix, NULL);
    for (gsize f = 0; f < res->n_files; f++) {
      const struct file *file = &res->files[f];
      text_element_with_attributes(xml, "file", file->path, &depth, "alias",
                                   file->alias, "compressed",
                                   file->compressed ? "true" : NULL, NULL);
    }
    xml_tag_end_element(xml, "gresource", &depth, TRUE);
  }
  if (!xml_tag_end_element(xml, "gresources", &depth, TRUE) || depth != 0) {
    fprintf(stderr, "unbalanced document (depth %d)\n", depth);
    return 1;
  }

  fputs(xml->str, stdout);
  g_string_free(xml, TRUE);
  return 0;
}
