/* Prints what an XML parser reads at a place in a document: the text of an
 * element with all of its descendants' (as XPath's string() gives it), or
 * an attribute's value, exactly, whitespace and all. The parser is GLib's
 * GMarkup parser, or expat with --expat.
 *
 *   read-back [--expat] FILE /ELEMENT[N]/ELEMENT...[/@ATTRIBUTE]
 *
 * ELEMENT[N] is the Nth child of that name, as in XPath; ELEMENT alone is
 * any child of that name. The first element at that path (with that
 * attribute) is read, as XPath's string() reads the first node; none there
 * is an error. */

#include <expat.h>
#include <glib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct reader {
  gchar **path;     /* the element names asked for, then the attribute */
  guint *nth;       /* for each element name, which child of that name, or
                     * 0 for any */
  guint *seen;      /* for each, how many of that name met in its parent */
  guint want;       /* how many of them are element names */
  const gchar *key; /* the attribute, or NULL for the text */
  guint depth;      /* elements open */
  guint matched;    /* of those, how many are on the path (the first) */
  gboolean inside;  /* within the element asked for */
  gboolean done;    /* it has been read */
  GString *found;
};

/* An element starts; VALUE is its attribute r->key's value, or NULL. */
static void open_element(struct reader *r, const gchar *name,
                         const gchar *value) {
  if (!r->done && !r->inside && r->matched == r->depth && r->depth < r->want &&
      strcmp(name, r->path[r->depth]) == 0 &&
      (r->nth[r->depth] == 0 || ++r->seen[r->depth] == r->nth[r->depth])) {
    r->matched++;
    if (r->matched < r->want) {
      r->seen[r->matched] = 0; /* count the children of this one */
    } else if (r->key == NULL) {
      r->inside = TRUE;
    } else if (value != NULL) {
      g_string_append(r->found, value);
      r->done = TRUE;
    } else {
      r->matched--; /* not this element: look on */
    }
  }
  r->depth++;
}

static void close_element(struct reader *r) {
  if (r->matched == r->depth) {
    r->matched--;
    if (r->inside) {
      r->inside = FALSE;
      r->done = TRUE;
    }
  }
  r->depth--;
}

static void add_text(struct reader *r, const gchar *text, gsize length) {
  if (r->inside)
    g_string_append_len(r->found, text, (gssize)length);
}

static void gmarkup_start(GMarkupParseContext *context, const gchar *name,
                          const gchar **keys, const gchar **values,
                          gpointer data, GError **error) {
  struct reader *r = data;
  const gchar *value = NULL;
  (void)context;
  (void)error;

  for (gsize i = 0; r->key != NULL && keys[i] != NULL && value == NULL; i++)
    if (strcmp(keys[i], r->key) == 0)
      value = values[i];
  open_element(r, name, value);
}

static void gmarkup_end(GMarkupParseContext *context, const gchar *name,
                        gpointer data, GError **error) {
  (void)context;
  (void)name;
  (void)error;
  close_element(data);
}

static void gmarkup_text(GMarkupParseContext *context, const gchar *text,
                         gsize length, gpointer data, GError **error) {
  (void)context;
  (void)error;
  add_text(data, text, length);
}

/* Expat hands the attributes as one list, key and value in turn. */
static void XMLCALL expat_start(void *data, const XML_Char *name,
                                const XML_Char **pairs) {
  struct reader *r = data;
  const gchar *value = NULL;

  for (gsize i = 0; r->key != NULL && pairs[i] != NULL && value == NULL; i += 2)
    if (strcmp(pairs[i], r->key) == 0)
      value = pairs[i + 1];
  open_element(r, name, value);
}

static void XMLCALL expat_end(void *data, const XML_Char *name) {
  (void)name;
  close_element(data);
}

static void XMLCALL expat_text(void *data, const XML_Char *text, int length) {
  add_text(data, text, (gsize)length);
}

/* Parses CONTENTS into R; FALSE with the parser's message when it fails. */
static gboolean parse_gmarkup(struct reader *r, const gchar *contents,
                              gsize length, gchar **message) {
  static const GMarkupParser parser = {gmarkup_start, gmarkup_end, gmarkup_text,
                                       NULL, NULL};
  GMarkupParseContext *context;
  GError *error = NULL;
  gboolean ok;

  /* Without the flag GMarkup hands a CDATA section to passthrough, as it
   * does a comment: a program that takes sections as text sets it. */
  context = g_markup_parse_context_new(&parser, G_MARKUP_TREAT_CDATA_AS_TEXT, r,
                                       NULL);
  ok =
      g_markup_parse_context_parse(context, contents, (gssize)length, &error) &&
      g_markup_parse_context_end_parse(context, &error);
  if (!ok) {
    *message = g_strdup(error->message);
    g_error_free(error);
  }
  g_markup_parse_context_free(context);
  return ok;
}

static gboolean parse_expat(struct reader *r, const gchar *contents,
                            gsize length, gchar **message) {
  XML_Parser parser = XML_ParserCreate(NULL);
  gboolean ok;

  XML_SetUserData(parser, r);
  XML_SetElementHandler(parser, expat_start, expat_end);
  XML_SetCharacterDataHandler(parser, expat_text);
  ok = XML_Parse(parser, contents, (int)length, 1) == XML_STATUS_OK;
  if (!ok)
    *message = g_strdup_printf("line %lu: %s",
                               (unsigned long)XML_GetCurrentLineNumber(parser),
                               XML_ErrorString(XML_GetErrorCode(parser)));
  XML_ParserFree(parser);
  return ok;
}

int main(int argc, char **argv) {
  struct reader r = {0};
  gboolean expat = argc > 1 && strcmp(argv[1], "--expat") == 0;
  GError *error = NULL;
  gchar *contents, *message = NULL;
  gsize length;
  int status = 0;

  argv += expat;
  argc -= expat;
  if (argc != 3 || argv[2][0] != '/') {
    fprintf(stderr,
            "usage: read-back [--expat] FILE /ELEMENT...[/@ATTRIBUTE]\n");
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
  r.nth = g_new(guint, r.want);
  r.seen = g_new0(guint, r.want);
  for (guint i = 0; i < r.want; i++) {
    gchar *bracket = strchr(r.path[i], '[');

    r.nth[i] = 0;
    if (bracket != NULL) {
      *bracket = '\0';
      r.nth[i] = (guint)strtoul(bracket + 1, NULL, 10);
    }
  }
  r.found = g_string_new(NULL);

  if (!(expat ? parse_expat : parse_gmarkup)(&r, contents, length, &message)) {
    fprintf(stderr, "%s: %s\n", argv[1], message);
    status = 1;
  } else if (!r.done) {
    fprintf(stderr, "%s: nothing at %s\n", argv[1], argv[2]);
    status = 1;
  } else {
    fputs(r.found->str, stdout);
  }
  g_free(message);
  g_string_free(r.found, TRUE);
  g_free(r.seen);
  g_free(r.nth);
  g_strfreev(r.path);
  g_free(contents);
  return status;
}
