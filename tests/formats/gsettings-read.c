/* Prints what GSettings reads from a compiled schema directory: each key of
 * one schema, in name order, with its type, default value, range, summary
 * and description, as GSettingsSchemaSource gives them.
 *
 *   gsettings-read SCHEMA_DIR SCHEMA_ID */

#include <gio/gio.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Elements of the array are themselves char pointers, so qsort() passes pointers to pointers and
   each is dereferenced once. strcmp() compares bytes, which keeps the order the same in any
   locale. */
static int by_name(const void *a, const void *b) {
  return strcmp(*(const char *const *)a, *(const char *const *)b);
}

/* A text GSettings returned, or "(none)". */
static const gchar *text(const gchar *value) {
  return value != NULL ? value : "(none)";
}

int main(int argc, char **argv) {
  GError *error = NULL;
  GSettingsSchemaSource *source;
  GSettingsSchema *schema;
  gchar **keys;

  /* Exit status 2 means wrong usage; 1 means the directory could not be loaded or lacks the
     schema. */
  if (argc != 3) {
    fprintf(stderr, "usage: %s SCHEMA_DIR SCHEMA_ID\n", argv[0]);
    return 2;
  }
  source =
      g_settings_schema_source_new_from_directory(argv[1], NULL, TRUE, &error);
  if (source == NULL) {
    fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  /* The source was made without a parent and the lookup is not recursive, so a schema installed on
     the system cannot answer for one absent from SCHEMA_DIR. */
  schema = g_settings_schema_source_lookup(source, argv[2], FALSE);
  if (schema == NULL) {
    fprintf(stderr, "no schema %s in %s\n", argv[2], argv[1]);
    return 1;
  }

  /* A relocatable schema has no path, hence text(). */
  printf("schema %s, path %s\n", g_settings_schema_get_id(schema),
         text(g_settings_schema_get_path(schema)));
  keys = g_settings_schema_list_keys(schema);
  /* The count leaves out the closing NULL, which stays last and ends the loop below. */
  qsort(keys, g_strv_length(keys), sizeof *keys, by_name);
  for (gchar **name = keys; *name != NULL; name++) {
    GSettingsSchemaKey *key = g_settings_schema_get_key(schema, *name);
    GVariant *value = g_settings_schema_key_get_default_value(key);
    GVariant *range = g_settings_schema_key_get_range(key);
    /* FALSE omits type annotations, since the type has its own line. */
    gchar *value_text = g_variant_print(value, FALSE);
    gchar *range_text = g_variant_print(range, FALSE);

    printf("key %s\n", *name);
    printf("  type: %s\n", g_variant_type_peek_string(
                               g_settings_schema_key_get_value_type(key)));
    printf("  default: %s\n", value_text);
    printf("  range: %s\n", range_text);
    printf("  summary: %s\n", text(g_settings_schema_key_get_summary(key)));
    printf("  description: %s\n",
           text(g_settings_schema_key_get_description(key)));

    /* The key goes last: the type, summary and description printed above belong to it. */
    g_free(range_text);
    g_free(value_text);
    g_variant_unref(range);
    g_variant_unref(value);
    g_settings_schema_key_unref(key);
  }
  g_strfreev(keys);
  g_settings_schema_unref(schema);
  g_settings_schema_source_unref(source);
  return 0;
}
