/* Prints what g_dbus_node_info_new_for_xml() reads from an introspection
 * file: the node, its interfaces and its child nodes.
 *
 *   dbus-read FILE */

#include "dbus-print.h"

static void print_node(const GDBusNodeInfo *node) {
  printf("node %s\n", node->path != NULL ? node->path : "(none)");
  print_annotations(node->annotations, "  ");
  for (GDBusInterfaceInfo **i = node->interfaces; i != NULL && *i != NULL; i++)
    print_interface(*i);
  for (GDBusNodeInfo **n = node->nodes; n != NULL && *n != NULL; n++)
    print_node(*n);
}

int main(int argc, char **argv) {
  GError *error = NULL;
  gchar *xml;
  GDBusNodeInfo *node;

  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  if (!g_file_get_contents(argv[1], &xml, NULL, &error) ||
      (node = g_dbus_node_info_new_for_xml(xml, &error)) == NULL) {
    fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  print_node(node);
  g_dbus_node_info_unref(node);
  g_free(xml);
  return 0;
}
