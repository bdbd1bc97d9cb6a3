/* Writes a server log of a gigabyte, or of --bytes=N, to PATH or to
 * standard output, in flat memory: the string is written out and emptied
 * each time it holds 64 KiB (README.md's recipe "A document larger than
 * memory"), so it never holds more than that and one entry. On standard
 * error it says how many bytes it wrote, in how long, and its peak
 * resident memory.
 *
 *   xmltag_example_stream [--bytes=N] [PATH]
 *
 * N is a count of bytes, or of KiB, MiB or GiB with K, M or G after it;
 * the log ends once it holds N bytes or more. With no PATH, on standard
 * output, which must not be a terminal for more than a MiB:
 * scripts/run-example stream > big.xml builds and runs it, and
 * scripts/run-example stream --bytes=2K shows a small one. */

#include "recipes.h"

#include <xmltag.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

/* Written out each time the string holds this much. */
#define FLUSH_AT (64 * 1024)

struct event {
  const gchar *level;
  const gchar *source;
  const gchar *message;
};

static const struct event events[] = {
    {"info", "backup", "Nightly backup of /srv & /home started"},
    {"warning", "disk", "Volume \"data\" is 91 % full (< 10 GiB free)"},
    {"info", "http", "GET /search?q=caf\xc3\xa9&lang=fr 200"},
    {"error", "mail", "Delivery to <postmaster@example.org> failed: 'quota'"},
    {"info", "backup",
     "Nightly backup done: 1\xc2\xa0"
     "204 files, 3.2 GiB"},
    {"debug", "i18n",
     "Loaded \xce\xb5\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9"
     "\xce\xba\xce\xac, \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
};

/* The number in TEXT, times 1024 for each of K, M or G after it; FALSE when
 * there is anything else, or nothing. */
static gboolean parse_size(const gchar *text, guint64 *size) {
  static const gchar units[] = "KMG";
  gchar *end;
  guint64 n = g_ascii_strtoull(text, &end, 10);
  int shift = 0;

  if (end == text || *text == '-')
    return FALSE;
  if (*end != '\0') {
    const gchar *unit = strchr(units, *end);

    if (unit == NULL || end[1] != '\0')
      return FALSE;
    shift = 10 * (int)(unit - units + 1);
  }
  if (n > G_MAXUINT64 >> shift)
    return FALSE;
  *size = n << shift;
  return TRUE;
}

/* Entry SEQ of the log: its attributes made in buffers of its own, so that
 * nothing is allocated per entry. */
static void write_entry(GString *xml, gint *depth, guint64 seq) {
  const struct event *e = &events[seq % G_N_ELEMENTS(events)];
  guint64 second = seq / 7;
  gchar id[24], time[24];

  g_snprintf(id, sizeof id, "%" G_GUINT64_FORMAT, seq + 1);
  g_snprintf(time, sizeof time, "2026-12-%02uT%02u:%02u:%02uZ",
             (guint)(1 + second / 86400 % 31), (guint)(second / 3600 % 24),
             (guint)(second / 60 % 60), (guint)(second % 60));
  xml_tag_start_element(xml, "entry", depth, TRUE, FALSE, TRUE, "id", id,
                        "time", time, "level", e->level, NULL);
  xml_tag_text_element(xml, "source", e->source, depth);
  xml_tag_text_element(xml, "message", e->message, depth);
  xml_tag_end_element(xml, "entry", depth, TRUE);
}

int main(int argc, char **argv) {
  guint64 size = G_GUINT64_CONSTANT(1) << 30;
  const gchar *path = NULL;
  GString *xml;
  GError *error = NULL;
  gint depth = 0;
  guint64 written = 0, seq;
  gint64 started;
  struct rusage usage;
  int fd;

  for (int i = 1; i < argc; i++) {
    if (g_str_has_prefix(argv[i], "--bytes=")) {
      if (!parse_size(argv[i] + strlen("--bytes="), &size))
        goto usage;
    } else if (argv[i][0] == '-' || path != NULL) {
      goto usage;
    } else {
      path = argv[i];
    }
  }

  if (path == NULL) {
    if (isatty(STDOUT_FILENO) && size > 1024 * 1024) {
      fprintf(stderr,
              "%s: %" G_GUINT64_FORMAT " bytes are too many for a "
              "terminal: give a PATH, send standard output elsewhere "
              "(> big.xml), or --bytes=1M or less\n",
              argv[0], size);
      return 2;
    }
    fd = STDOUT_FILENO;
  } else {
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
      perror(path);
      return 1;
    }
  }

  started = g_get_monotonic_time();
  /* It grows to hold a flush's worth and the entry that passes it, then
   * keeps that room: emptied, it keeps its capacity. */
  xml = g_string_new(NULL);
  g_string_append(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  xml_tag_start_element(xml, "log", &depth, TRUE, FALSE, TRUE, "host",
                        "example.org", NULL);
  for (seq = 0; written + xml->len < size; seq++) {
    gsize held;

    write_entry(xml, &depth, seq);
    held = xml->len;
    if (!flush_to_fd(xml, fd, FLUSH_AT, &error))
      break;
    written += held - xml->len;
  }
  if (error == NULL) {
    gsize held;

    xml_tag_end_element(xml, "log", &depth, TRUE);
    held = xml->len;
    if (flush_to_fd(xml, fd, 0, &error))
      written += held;
  }
  if (fd != STDOUT_FILENO && close(fd) != 0 && error == NULL)
    g_set_error(&error, G_FILE_ERROR, g_file_error_from_errno(errno),
                "closing the document: %s", g_strerror(errno));
  g_string_free(xml, TRUE);
  if (error != NULL) {
    fprintf(stderr, "%s: %s: %s\n", argv[0], path ? path : "standard output",
            error->message);
    g_error_free(error);
    return 1;
  }

  getrusage(RUSAGE_SELF, &usage);
  fprintf(stderr,
          "%s: %" G_GUINT64_FORMAT " bytes, %" G_GUINT64_FORMAT
          " entries in %.2f s; peak resident memory %ld KiB\n",
          argv[0], written, seq, (g_get_monotonic_time() - started) / 1e6,
          usage.ru_maxrss);
  return 0;

usage:
  fprintf(stderr, "usage: %s [--bytes=N[K|M|G]] [PATH]\n", argv[0]);
  return 2;
}
