/* Writes a GSettings schema and prints it: an enum, keys of several types
 * with their defaults, ranges and choices, a translated default, and text
 * in several scripts with markup characters in it. `glib-compile-schemas
 * --strict` accepts it; the test in tests/formats reads every key back.
 *
 * scripts/run-example gsettings builds and runs it. By hand:
 *
 *   xmltag_example_gsettings > org.example.xmltag.gschema.xml
 *   glib-compile-schemas --strict .
 *   gsettings --schemadir . list-recursively org.example.xmltag
 */

#include "recipes.h"

#include <xmltag.h>

#include <stdio.h>

/* A default value in GVariant's text form (strings get their quotes
 * there), optionally translated; takes VALUE's floating reference. */
static void write_default(GString *xml, gint *depth, GVariant *value,
                          const gchar *l10n, const gchar *context) {
  /* Sinking turns the floating reference into one owned here, which the unref at the end gives up.
     FALSE leaves out type annotations, since the key element already names its type: the string
     dark prints as 'dark', quotes included. */
  gchar *text = g_variant_print(g_variant_ref_sink(value), FALSE);
  /* A NULL l10n or context drops that attribute, so an untranslated default gets a bare tag. The
     helper escapes the printed text for XML, a second layer on top of GVariant's own quoting. */
  text_element_with_attributes(xml, "default", text, depth, "l10n", l10n,
                               "context", context, NULL);
  g_free(text);
  g_variant_unref(value);
}

/* Both strings are passed as plain text and escaped on the way out, so callers must not escape
   them beforehand. */
static void write_texts(GString *xml, gint *depth, const gchar *summary,
                        const gchar *description) {
  xml_tag_text_element(xml, "summary", summary, depth);
  xml_tag_text_element(xml, "description", description, depth);
}

int main(void) {
  /* The position is the number written for each nick: light 0, dark 1, high-contrast 2. Reordering
     the array therefore changes the values in the schema. */
  static const gchar *const themes[] = {"light", "dark", "high-contrast"};
  /* Entry 1 also serves as the default of quote-style, so it is always among the choices offered. */
  static const gchar *const quotes[] = {"«»", "„“", "「」", "\"\""};
  /* The closing NULL is needed because the array is later passed with length -1, which counts up
     to it. */
  static const gchar *const recent[] = {"café.txt", "日本語 <draft>.md",
                                        "Ελληνικά & more.odt", NULL};
  GString *xml = g_string_new(NULL);
  gint depth = 0;

  g_string_append(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  xml_tag_start_element(xml, "schemalist", &depth, TRUE, FALSE, TRUE,
                        "gettext-domain", "xmltag-example", NULL);

  /* The enum comes before the schema because the theme key refers to it by id, and
     glib-compile-schemas wants it defined by then. */
  xml_tag_start_element(xml, "enum", &depth, TRUE, FALSE, TRUE, "id",
                        "org.example.xmltag.Theme", NULL);
  for (gsize i = 0; i < G_N_ELEMENTS(themes); i++) {
    gchar number[16];
    /* Attribute values are strings, so the index is formatted first; 16 bytes are ample for 0 to
       2. */
    g_snprintf(number, sizeof number, "%" G_GSIZE_FORMAT, i);
    xml_tag_start_element(xml, "value", &depth, TRUE, TRUE, TRUE, "nick",
                          themes[i], "value", number, NULL);
  }
  xml_tag_end_element(xml, "enum", &depth, TRUE);

  xml_tag_start_element(xml, "schema", &depth, TRUE, FALSE, TRUE, "id",
                        "org.example.xmltag", "path", "/org/example/xmltag/",
                        NULL);

  xml_tag_start_element(xml, "key", &depth, TRUE, FALSE, TRUE, "name",
                        "greeting", "type", "s", NULL);
  /* The & and the angle brackets pass through GVariant's quoting unchanged and become entities
     only when the element is written. */
  write_default(xml, &depth,
                g_variant_new_string("Καλημέρα, Grüße & <Willkommen> 👋"), NULL,
                NULL);
  write_texts(xml, &depth, "Greeting — “Grüß Gott”",
              "Shown at start; <b> here is text & not markup.");
  xml_tag_end_element(xml, "key", &depth, TRUE);

  xml_tag_start_element(xml, "key", &depth, TRUE, FALSE, TRUE, "name",
                        "window-title", "type", "s", NULL);
  /* The apostrophe in this string makes GVariant choose double quotes around it, and those are
     then escaped for XML along with the apostrophe. This is the one default with l10n and context
     set. */
  write_default(xml, &depth, g_variant_new_string("It's “xmltag” — 表示"),
                "messages", "title of the main window");
  write_texts(xml, &depth, "Window title",
              "Translated through gettext, in the context "
              "'title of the main window'.");
  xml_tag_end_element(xml, "key", &depth, TRUE);

  /* An enum attribute takes the place of type here, and the default is given as a nick in string
     form, so it must match an entry of themes. */
  xml_tag_start_element(xml, "key", &depth, TRUE, FALSE, TRUE, "name", "theme",
                        "enum", "org.example.xmltag.Theme", NULL);
  write_default(xml, &depth, g_variant_new_string("dark"), NULL, NULL);
  write_texts(xml, &depth, "Theme", "Light, dark or high contrast.");
  xml_tag_end_element(xml, "key", &depth, TRUE);

  xml_tag_start_element(xml, "key", &depth, TRUE, FALSE, TRUE, "name",
                        "quote-style", "type", "s", NULL);
  xml_tag_start_element(xml, "choices", &depth, TRUE, FALSE, TRUE, NULL);
  for (gsize i = 0; i < G_N_ELEMENTS(quotes); i++)
    xml_tag_start_element(xml, "choice", &depth, TRUE, TRUE, TRUE, "value",
                          quotes[i], NULL);
  xml_tag_end_element(xml, "choices", &depth, TRUE);
  /* Taken from the array rather than typed again, so that the default and the choices cannot drift
     apart. */
  write_default(xml, &depth, g_variant_new_string(quotes[1]), NULL, NULL);
  write_texts(xml, &depth, "Quotation marks", "The pair put around quotes.");
  xml_tag_end_element(xml, "key", &depth, TRUE);

  xml_tag_start_element(xml, "key", &depth, TRUE, FALSE, TRUE, "name",
                        "font-size", "type", "i", NULL);
  /* The bounds are text in a self-closing element; the default of 11 has to lie within them. */
  xml_tag_start_element(xml, "range", &depth, TRUE, TRUE, TRUE, "min", "6",
                        "max", "72", NULL);
  write_default(xml, &depth, g_variant_new_int32(11), NULL, NULL);
  write_texts(xml, &depth, "Font size", "In points, from 6 to 72.");
  xml_tag_end_element(xml, "key", &depth, TRUE);

  xml_tag_start_element(xml, "key", &depth, TRUE, FALSE, TRUE, "name",
                        "window-size", "type", "(ii)", NULL);
  /* Prints as (800, 600), matching the key's type (ii). */
  write_default(xml, &depth, g_variant_new("(ii)", 800, 600), NULL, NULL);
  write_texts(xml, &depth, "Window size", "Width and height, in pixels.");
  xml_tag_end_element(xml, "key", &depth, TRUE);

  xml_tag_start_element(xml, "key", &depth, TRUE, FALSE, TRUE, "name",
                        "recent-files", "type", "as", NULL);
  write_default(xml, &depth, g_variant_new_strv(recent, -1), NULL, NULL);
  write_texts(xml, &depth, "Recent files", "Newest first.");
  xml_tag_end_element(xml, "key", &depth, TRUE);

  xml_tag_end_element(xml, "schema", &depth, TRUE);
  /* The end calls run in reverse order of the starts. A missing one leaves depth above 0, and the
     program then exits with 1 before printing any of the schema. */
  if (!xml_tag_end_element(xml, "schemalist", &depth, TRUE) || depth != 0) {
    fprintf(stderr, "unbalanced document (depth %d)\n", depth);
    return 1;
  }

  fputs(xml->str, stdout);
  g_string_free(xml, TRUE);
  return 0;
}
