/* Prints what libappstream (the library under appstreamcli) reads from a
 * metainfo file: the component's identity, and its name, summary and
 * description in each language asked for ("C": the untranslated text).
 *
 *   appstream-read FILE LANG... */

#include <appstream.h>

#include <stdio.h>

static const gchar *text(const gchar *value) {
  return value != NULL ? value : "(none)";
}

int main(int argc, char **argv) {
  g_autoptr(GError) error = NULL;
  g_autoptr(AsMetadata) metadata = as_metadata_new();
  g_autoptr(GFile) file = NULL;
  AsComponent *component;

  if (argc < 2) {
    fprintf(stderr, "usage: %s FILE LANG...\n", argv[0]);
    return 2;
  }
  /* Every translation, not only the current locale's. */
  as_metadata_set_locale(metadata, "ALL");
  file = g_file_new_for_path(argv[1]);
  if (!as_metadata_parse_file(metadata, file, AS_FORMAT_KIND_XML, &error)) {
    fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  component = as_metadata_get_component(metadata);
  if (component == NULL) {
    fprintf(stderr, "no component in %s\n", argv[1]);
    return 1;
  }

  printf("id: %s\n", text(as_component_get_id(component)));
  printf("kind: %s\n",
         as_component_kind_to_string(as_component_get_kind(component)));
  printf("developer: %s\n", text(as_component_get_developer_name(component)));
  printf("homepage: %s\n",
         text(as_component_get_url(component, AS_URL_KIND_HOMEPAGE)));
  for (int i = 2; i < argc; i++) {
    as_component_set_active_locale(component, argv[i]);
    printf("[%s]\n", argv[i]);
    printf("name: %s\n", text(as_component_get_name(component)));
    printf("summary: %s\n", text(as_component_get_summary(component)));
    printf("description: %s\n", text(as_component_get_description(component)));
  }
  return 0;
}
