/* Prints what GLib's GMarkup parser reads at a place in a document: the
 * text of an element with all of its descendants' (as XPath's string()
 * gives it), or an attribute's value, exactly, whitespace and all.
 *
 *   read-back FILE /ELEMENT/ELEMENT...[/@ATTRIBUTE]
 *
 * The first element at that path is read; none there is an error. */

#include <glib.h>

#include <stdio.h>
#include <string.h>

struct reader {
  gchar **path;     /* the element names asked for, then the attribute */
  guint want;       /* how many of them are element names */
  const gchar *key; /* the attribute, or NULL for the text */
  guint depth;      /* elements open */
  guint matched;    /* of those, how many are on the path (the first) */
  gboolean inside;  /* within the element asked for */
  gboolean done;    /* it has been read */
  GString *found;
};

static void start(GMarkupParseContext *context, const gchar *name,
                  const gchar **keys, const gchar **values, gpointer data,
                  GError **error) {
  struct reader *r = data;
  (void)context;
  (void)error;

  if (!r->done && !r->inside && r->matched == r->depth && r->depth < r->want &&
      strcmp(name, r->path[r->depth]) == 0) {
    r->matched++;
    if (r->matched == r->want) {
      if (r->key != NULL) {
        for (gsize i = 0; keys[i] != NULL && !r->done; i++) {
          if (strcmp(keys[i], r->key) == 0) {
            g_string_append(r->found, values[i]);
            r->done = TRUE;
          }
        }
        if (!r->done)
          r->matched--; /* not this element: look on */
      } else {
        r->inside = TRUE;
      }
    }
  }
  r->depth++;
}

static void end(GMarkupParseContext *context, const gchar *name, gpointer data,
                GError **error) {
  struct reader *r = data;
  (void)context;
  (void)name;
  (void)error;

  if (r->matched == r->depth) {
    r->matched--;
    if (r->inside) {
      r->inside = FALSE;
      r->done = TRUE;
    }
  }
  r->depth--;
}

static void text(GMarkupParseContext *context, const gchar *text, gsize length,
                 gpointer data, GError **error) {
  struct reader *r = data;
  (void)context;
  (void)error;

  if (r->inside)
    g_string_append_len(r->found, text, (gssize)length);
}

int main(int argc, char **argv) {
  static const GMarkupParser parser = {start, end, text, NULL, NULL};
  struct reader r = {0};
  GMarkupParseContext *context;
  GError *error = NULL;
  gchar *contents;
  gsize length;
  int status = 0;

  if (argc != 3 || argv[2][0] != '/') {
    fprintf(stderr, "usage: %s FILE /ELEMENT...[/@ATTRIBUTE]\n", argv[0]);
    return 2;
  }
  if (!g_file_get_contents(argv[1], &contents, &length, &error)) {
    fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  r.path = g_strsplit(argv[2] + 1, "/", -1);
  r.want = g_strv_length(r.path);
  if (r.want > 1 && r.path[r.want - 1][0] == '@')
    r.key = r.path[--r.want] + 1;
  r.found = g_string_new(NULL);

  context = g_markup_parse_context_new(&parser, 0, &r, NULL);
  if (!g_markup_parse_context_parse(context, contents, (gssize)length,
                                    &error) ||
      !g_markup_parse_context_end_parse(context, &error)) {
    fprintf(stderr, "%s: %s\n", argv[1], error->message);
    g_error_free(error);
    status = 1;
  } else if (!r.done) {
    fprintf(stderr, "%s: nothing at %s\n", argv[1], argv[2]);
    status = 1;
  } else {
    fputs(r.found->str, stdout);
  }
  g_markup_parse_context_free(context);
  g_string_free(r.found, TRUE);
  g_strfreev(r.path);
  g_free(contents);
  return status;
}
