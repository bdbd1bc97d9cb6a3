/* Writes D-Bus introspection data and prints it: a DOCTYPE, a comment, two
 * interfaces with methods, signals, properties and annotations, and a child
 * node. Names on the bus are ASCII; annotation values and the comment carry
 * the other scripts and the markup characters. The test in tests/formats
 * reads it with g_dbus_node_info_new_for_xml() and compiles what
 * gdbus-codegen makes of it.
 *
 * scripts/run-example dbus builds and runs it. By hand:
 *
 *   xmltag_example_dbus > org.example.Xmltag.xml
 *   gdbus-codegen --interface-prefix org.example.Xmltag. \
 *     --c-namespace Example --generate-c-code example org.example.Xmltag.xml
 */

#include <xmltag.h>

#include <stdio.h>

static void annotation(GString *xml, gint *depth, const gchar *name,
                       const gchar *value) {
  xml_tag_start_element(xml, "annotation", depth, TRUE, TRUE, TRUE, "name",
                        name, "value", value, NULL);
}

/* DIRECTION NULL: a signal's argument, which has none. */
static void arg(GString *xml, gint *depth, const gchar *name, const gchar *type,
                const gchar *direction) {
  xml_tag_start_element(xml, "arg", depth, TRUE, TRUE, TRUE, "name", name,
                        "type", type, "direction", direction, NULL);
}

int main(void) {
  GString *xml = g_string_new(NULL);
  gint depth = 0;

  /* The declaration, DOCTYPE and comments are appended as they are; a
   * comment must not hold "--". */
  g_string_append(
      xml,
      "<!DOCTYPE node PUBLIC"
      " \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
      "<!-- Greetings in many languages: Grüße, χαιρετισμοί, 挨拶 -->\n");
  xml_tag_start_element(xml, "node", &depth, TRUE, FALSE, TRUE, "name",
                        "/org/example/Xmltag", NULL);

  xml_tag_start_element(xml, "interface", &depth, TRUE, FALSE, TRUE, "name",
                        "org.example.Xmltag.Greeter", NULL);
  annotation(xml, &depth, "org.example.Xmltag.Motto",
             "Grüß Gott & <καλημέρα> “こんにちは” 👋 'ok'");

  xml_tag_start_element(xml, "method", &depth, TRUE, FALSE, TRUE, "name",
                        "Greet", NULL);
  arg(xml, &depth, "name", "s", "in");
  arg(xml, &depth, "language", "s", "in");
  arg(xml, &depth, "greeting", "s", "out");
  /* gdbus-codegen (GLib 2.74) copies annotation values into C string
   * literals without escaping them: a '"' or '\' there breaks its output. */
  annotation(xml, &depth, "org.example.Xmltag.Example",
             "Greet('Zoë', 'el') → 'Γειά σου, Zoë'");
  xml_tag_end_element(xml, "method", &depth, TRUE);

  xml_tag_start_element(xml, "method", &depth, TRUE, FALSE, TRUE, "name",
                        "ListLanguages", NULL);
  arg(xml, &depth, "languages", "a(ss)", "out");
  xml_tag_end_element(xml, "method", &depth, TRUE);

  xml_tag_start_element(xml, "signal", &depth, TRUE, FALSE, TRUE, "name",
                        "Greeted", NULL);
  arg(xml, &depth, "who", "s", NULL);
  arg(xml, &depth, "count", "u", NULL);
  xml_tag_end_element(xml, "signal", &depth, TRUE);

  xml_tag_start_element(xml, "property", &depth, TRUE, FALSE, TRUE, "name",
                        "Language", "type", "s", "access", "readwrite", NULL);
  annotation(xml, &depth, "org.freedesktop.DBus.Property.EmitsChangedSignal",
             "true");
  xml_tag_end_element(xml, "property", &depth, TRUE);
  xml_tag_start_element(xml, "property", &depth, TRUE, TRUE, TRUE, "name",
                        "Greetings", "type", "a{ss}", "access", "read", NULL);
  xml_tag_end_element(xml, "interface", &depth, TRUE);

  xml_tag_start_element(xml, "interface", &depth, TRUE, FALSE, TRUE, "name",
                        "org.example.Xmltag.Counter", NULL);
  xml_tag_start_element(xml, "method", &depth, TRUE, FALSE, TRUE, "name", "Add",
                        NULL);
  arg(xml, &depth, "a", "i", "in");
  arg(xml, &depth, "b", "i", "in");
  arg(xml, &depth, "sum", "i", "out");
  xml_tag_end_element(xml, "method", &depth, TRUE);
  xml_tag_start_element(xml, "property", &depth, TRUE, FALSE, TRUE, "name",
                        "Count", "type", "u", "access", "read", NULL);
  annotation(xml, &depth, "org.example.Xmltag.Unit", "Stück (pièces, 個)");
  xml_tag_end_element(xml, "property", &depth, TRUE);
  xml_tag_end_element(xml, "interface", &depth, TRUE);

  xml_tag_start_element(xml, "node", &depth, TRUE, TRUE, TRUE, "name", "child",
                        NULL);

  if (!xml_tag_end_element(xml, "node", &depth, TRUE) || depth != 0) {
    fprintf(stderr, "unbalanced document (depth %d)\n", depth);
    return 1;
  }

  fputs(xml->str, stdout);
  g_string_free(xml, TRUE);
  return 0;
}
