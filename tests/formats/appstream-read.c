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

/* AppStream 1.0 keeps the developer in an object of its own and calls the
 * locale a component is read in its context's. */
static const gchar *developer_name(AsComponent *component) {
#if AS_CHECK_VERSION(1, 0, 0)
  AsDeveloper *developer = as_component_get_developer(component);
  return developer != NULL ? as_developer_get_name(developer) : NULL;
#else
  return as_component_get_developer_name(component);
#endif
}

/* The description's markup without the white space between its tags,
 * which libappstream lays out differently from one release to the next
 * (1.2 joins the lines that earlier releases keep). */
static gchar *without_layout(const gchar *markup) {
  GString *out;

  if (markup == NULL)
    return NULL;
  out = g_string_new(NULL);
  for (const gchar *p = markup; *p != '\0';) {
    const gchar *end = p;
    while (g_ascii_isspace(*end))
      end++;
    if (end == p) {
      g_string_append_c(out, *p++);
      continue;
    }
    /* A run of white space between two tags, or before the first or after
     * the last, is layout. */
    if (!((p == markup || p[-1] == '>') && (*end == '<' || *end == '\0')))
      g_string_append_len(out, p, end - p);
    p = end;
  }
  return g_string_free(out, FALSE);
}

static void set_locale(AsComponent *component, const gchar *locale) {
#if AS_CHECK_VERSION(1, 0, 0)
  as_component_set_context_locale(component, locale);
#else
  as_component_set_active_locale(component, locale);
#endif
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
  printf("developer: %s\n", text(developer_name(component)));
  printf("homepage: %s\n",
         text(as_component_get_url(component, AS_URL_KIND_HOMEPAGE)));
  for (int i = 2; i < argc; i++) {
    set_locale(component, argv[i]);
    printf("[%s]\n", argv[i]);
    printf("name: %s\n", text(as_component_get_name(component)));
    printf("summary: %s\n", text(as_component_get_summary(component)));
    g_autofree gchar *description =
        without_layout(as_component_get_description(component));
    printf("description: %s\n", text(description));
  }
  return 0;
}
