/* Writes AppStream metainfo for a made-up application and prints it: names
 * and summaries in four languages (xml:lang is an attribute like any
 * other), a description with mixed content, a link with a query, and a
 * release. `appstreamcli validate --no-net --strict` accepts it; the test
 * in tests/formats reads the names and summaries back.
 *
 * scripts/run-example appstream builds and runs it. By hand:
 *
 *   xmltag_example_appstream > org.example.xmltag.metainfo.xml
 *   appstreamcli validate --no-net --strict org.example.xmltag.metainfo.xml
 */

#include "recipes.h"

#include <xmltag.h>

#include <stdio.h>

struct translation {
  const gchar *lang; /* NULL: the untranslated text */
  const gchar *name;
  const gchar *summary;
};

static const struct translation translations[] = {
    {NULL, "Tag Viewer", "Shows the tags & attributes of <XML> files"},
    {"de", "Tag-Betrachter", "Zeigt Tags & Attribute von „XML“-Dateien"},
    {"el", "Προβολή ετικετών", "Δείχνει ετικέτες & ιδιότητες αρχείων XML"},
    {"ja", "タグビューア", "XMLファイルのタグと属性を表示します 👀"},
};

int main(void) {
  GString *xml = g_string_new(NULL);
  gint depth = 0;

  g_string_append(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!-- Copyright 2026 xmltag developers -->\n");
  xml_tag_start_element(xml, "component", &depth, TRUE, FALSE, TRUE, "type",
                        "desktop-application", NULL);
  xml_tag_text_element(xml, "id", "org.example.xmltag", &depth);
  xml_tag_text_element(xml, "metadata_license", "CC0-1.0", &depth);
  xml_tag_text_element(xml, "project_license", "MIT", &depth);

  for (gsize i = 0; i < G_N_ELEMENTS(translations); i++)
    text_element_with_attributes(xml, "name", translations[i].name, &depth,
                                 "xml:lang", translations[i].lang, NULL);
  for (gsize i = 0; i < G_N_ELEMENTS(translations); i++)
    text_element_with_attributes(xml, "summary", translations[i].summary,
                                 &depth, "xml:lang", translations[i].lang,
                                 NULL);

  /* Mixed content, the paragraph on one line: the counter is not passed
   * inside it, so nothing there is indented or ends a line, and
   * libappstream, which keeps whitespace, reads the text as written. */
  xml_tag_start_element(xml, "description", &depth, TRUE, FALSE, TRUE, NULL);
  xml_tag_start_element(xml, "p", &depth, TRUE, FALSE, FALSE, NULL);
  append_escaped(xml, "Opens a file & shows every ");
  text_element_with_attributes(xml, "em", "tag", NULL, NULL);
  append_escaped(xml, " with its attributes, in any script: "
                      "Grüße, Γειά σου, こんにちは.");
  xml_tag_end_element(xml, "p", &depth, FALSE);
  xml_tag_start_element(xml, "ul", &depth, TRUE, FALSE, TRUE, NULL);
  xml_tag_text_element(xml, "li", "Attribute values <unescaped>", &depth);
  xml_tag_text_element(xml, "li", "Namespaces & their prefixes", &depth);
  xml_tag_end_element(xml, "ul", &depth, TRUE);
  xml_tag_end_element(xml, "description", &depth, TRUE);

  text_element_with_attributes(xml, "launchable", "org.example.xmltag.desktop",
                               &depth, "type", "desktop-id", NULL);
  text_element_with_attributes(
      xml, "url", "https://example.org/xmltag?from=metainfo&lang=de", &depth,
      "type", "homepage", NULL);
  xml_tag_text_element(xml, "developer_name", "The xmltag developers", &depth);
  xml_tag_start_element(xml, "content_rating", &depth, TRUE, TRUE, TRUE, "type",
                        "oars-1.1", NULL);

  xml_tag_start_element(xml, "releases", &depth, TRUE, FALSE, TRUE, NULL);
  xml_tag_start_element(xml, "release", &depth, TRUE, FALSE, TRUE, "version",
                        "1.0.0", "date", "2026-12-24", NULL);
  xml_tag_start_element(xml, "description", &depth, TRUE, FALSE, TRUE, NULL);
  xml_tag_text_element(xml, "p", "The first release — “die erste”.", &depth);
  xml_tag_end_element(xml, "description", &depth, TRUE);
  xml_tag_end_element(xml, "release", &depth, TRUE);
  xml_tag_end_element(xml, "releases", &depth, TRUE);

  if (!xml_tag_end_element(xml, "component", &depth, TRUE) || depth != 0) {
    fprintf(stderr, "unbalanced document (depth %d)\n", depth);
    return 1;
  }

  fputs(xml->str, stdout);
  g_string_free(xml, TRUE);
  return 0;
}
