/* Prints what g_resource_load() finds in a compiled resource bundle: every
 * resource below PREFIX, in name order, with its size, whether it was
 * stored compressed, and its contents.
 *
 *   gresource-read BUNDLE PREFIX */

#include <gio/gio.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Loads a bundle, gathers the full path of each resource below the prefix by recursing through its
   directories, sorts the paths and prints each resource in turn. The path array is shared by the
   whole recursion and owns its strings through its free function. A wrong argument count exits
   with 2, a failed load or lookup with 1. */
static int by_name(const void *a, const void *b) {
  /* qsort passes pointers to the array's elements, which are themselves string pointers, hence the
     extra dereference. */
  return strcmp(*(const char *const *)a, *(const char *const *)b);
}

/* Every resource path below DIR (ending in "/"), into PATHS. */
static gboolean collect(GResource *resource, const gchar *dir, GPtrArray *paths,
                        GError **error) {
  gchar **children = g_resource_enumerate_children(
      resource, dir, G_RESOURCE_LOOKUP_FLAGS_NONE, error);
  if (children == NULL)
    return FALSE;
  for (gchar **child = children; *child != NULL; child++) {
    /* No separator is added here, so the directory must bring its own slash: "/a/" and "b.txt"
       give "/a/b.txt", while "/a" would give "/ab.txt". */
    gchar *path = g_strconcat(dir, *child, NULL);
    /* GLib marks a child directory with a trailing slash, so the joined path can be passed on as
       the next directory unchanged. */
    if (g_str_has_suffix(path, "/")) {
      gboolean ok = collect(resource, path, paths, error);
      g_free(path);
      if (!ok) {
        g_strfreev(children);
        return FALSE;
      }
    } else {
      /* The array takes ownership of the path, so only the directory branch frees it here. */
      g_ptr_array_add(paths, path);
    }
  }
  g_strfreev(children);
  return TRUE;
}

int main(int argc, char **argv) {
  GError *error = NULL;
  GResource *resource;
  GPtrArray *paths = g_ptr_array_new_with_free_func(g_free);

  if (argc != 3) {
    fprintf(stderr, "usage: %s BUNDLE PREFIX\n", argv[0]);
    return 2;
  }
  resource = g_resource_load(argv[1], &error);
  if (resource == NULL || !collect(resource, argv[2], paths, &error)) {
    fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  /* Sorting by byte value makes the output independent of the order in which the bundle lists its
     children. */
  qsort(paths->pdata, paths->len, sizeof(gpointer), by_name);

  for (guint i = 0; i < paths->len; i++) {
    const gchar *path = g_ptr_array_index(paths, i);
    gsize size;
    guint32 flags;
    GBytes *data;

    if (!g_resource_get_info(resource, path, G_RESOURCE_LOOKUP_FLAGS_NONE,
                             &size, &flags, &error) ||
        (data = g_resource_lookup_data(
             resource, path, G_RESOURCE_LOOKUP_FLAGS_NONE, &error)) == NULL) {
      fprintf(stderr, "%s: %s\n", path, error->message);
      return 1;
    }
    printf("%s (%" G_GSIZE_FORMAT " bytes%s): ", path, size,
           flags & G_RESOURCE_FLAGS_COMPRESSED ? ", compressed" : "");
    /* Written by length, not as a string, because a resource may contain zero bytes. */
    fwrite(g_bytes_get_data(data, NULL), 1, g_bytes_get_size(data), stdout);
    g_bytes_unref(data);
  }

  g_ptr_array_unref(paths);
  g_resource_unref(resource);
  return 0;
}
