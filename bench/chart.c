/* Draws the benchmark's figures as an SVG chart, written with this library:
 * for each measure a panel, for each document a group of bars, one a
 * writer, on a logarithmic scale, the bound's level marked across each
 * group and each bar labelled with its multiple of the bound.
 *
 *   xmltag_chart TITLE < FIGURES > CHART.svg
 *
 * FIGURES holds lines of "MEASURE DOCUMENT WRITER VALUE", in any order:
 * MEASURE x86_64 or aarch64 (instructions per document, from
 * bench/count.sh) or time (milliseconds per document, from xmltag_bench
 * --figures). Documents and writers are drawn in the order they first
 * appear.
 */

#include "xmltag.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

enum { MAX_NAMES = 8, MEASURES = 3 };

static const struct {
  const char *name, *title;
} kMeasures[MEASURES] = {
    {"x86_64", "x86-64: instructions per document (callgrind)"},
    {"aarch64", "AArch64: instructions per document (qemu-aarch64)"},
    {"time", "x86-64: wall time per document, milliseconds"},
};

/* One colour a writer, in the order they appear; the bound is grey. */
static const char *const kColours[MAX_NAMES] = {"#1f77b4", "#ff7f0e", "#2ca02c",
                                                "#d62728", "#9467bd", "#8c564b",
                                                "#e377c2", "#17becf"};

static char documents[MAX_NAMES][64], writers[MAX_NAMES][64];
static int n_documents, n_writers;
static double figures[MEASURES][MAX_NAMES][MAX_NAMES];

/* The page: its width, the plot's left and right edges, a panel's pitch
 * and its plot's height. */
enum { WIDTH = 900, LEFT = 70, RIGHT = 880, TOP = 100, PITCH = 270 };
enum { PLOT = 200, BAR = 34, GAP = 8 };

static int find(char (*names)[64], int n, const char *name) {
  for (int i = 0; i < n; ++i)
    if (strcmp(names[i], name) == 0)
      return i;
  return -1;
}

/* The name's index, the name added if it is new; -1 if there is no room. */
static int index_of(char (*names)[64], int *n, const char *name) {
  const int i = find(names, *n, name);
  if (i >= 0)
    return i;
  if (*n == MAX_NAMES)
    return -1;
  g_strlcpy(names[*n], name, sizeof names[*n]);
  return (*n)++;
}

/* A start tag left open, for the attributes to follow. */
static void open_tag(GString *svg, const char *name, gint *depth) {
  xml_tag_start_element(svg, name, depth, FALSE, FALSE, FALSE, NULL);
}

static void attribute(GString *svg, const char *key, const char *format, ...)
    G_GNUC_PRINTF(3, 4);
static void attribute(GString *svg, const char *key, const char *format, ...) {
  va_list args;
  va_start(args, format);
  gchar *value = g_strdup_vprintf(format, args);
  va_end(args);
  xml_tag_append_key_value_attribute(svg, key, value);
  g_free(value);
}

static void line(GString *svg, gint *depth, double x1, double y1, double x2,
                 double y2, const char *stroke, const char *dashes) {
  open_tag(svg, "line", depth);
  attribute(svg, "x1", "%.1f", x1);
  attribute(svg, "y1", "%.1f", y1);
  attribute(svg, "x2", "%.1f", x2);
  attribute(svg, "y2", "%.1f", y2);
  attribute(svg, "stroke", "%s", stroke);
  if (dashes)
    attribute(svg, "stroke-dasharray", "%s", dashes);
  xml_tag_append_end_element_tag(svg, depth, TRUE, TRUE);
}

static void rect(GString *svg, gint *depth, double x, double y, double width,
                 double height, const char *fill) {
  open_tag(svg, "rect", depth);
  attribute(svg, "x", "%.1f", x);
  attribute(svg, "y", "%.1f", y);
  attribute(svg, "width", "%.1f", width);
  attribute(svg, "height", "%.1f", height);
  attribute(svg, "fill", "%s", fill);
  xml_tag_append_end_element_tag(svg, depth, TRUE, TRUE);
}

/* Text at (x, y), anchored at "start", "middle" or "end". */
static void text(GString *svg, gint *depth, double x, double y,
                 const char *anchor, int size, const char *label) {
  open_tag(svg, "text", depth);
  attribute(svg, "x", "%.1f", x);
  attribute(svg, "y", "%.1f", y);
  attribute(svg, "text-anchor", "%s", anchor);
  attribute(svg, "font-size", "%d", size);
  xml_tag_append_end_element_tag(svg, depth, FALSE, TRUE);
  xml_tag_text_element(svg, "tspan", label, depth);
  xml_tag_end_element(svg, "text", depth, TRUE);
}

/* A power of ten as an axis label: 1M, 10M, 1G; 0.01, 1, 100 for times. */
static void tick_label(char *out, size_t size, double value, int counts) {
  if (counts && value >= 1e9)
    snprintf(out, size, "%gG", value / 1e9);
  else if (counts && value >= 1e6)
    snprintf(out, size, "%gM", value / 1e6);
  else if (counts && value >= 1e3)
    snprintf(out, size, "%gk", value / 1e3);
  else
    snprintf(out, size, "%g", value);
}

static void panel(GString *svg, gint *depth, int m, double top) {
  double low = INFINITY, high = 0;
  for (int d = 0; d < n_documents; ++d)
    for (int w = 0; w < n_writers; ++w)
      if (figures[m][d][w] > 0) {
        low = fmin(low, figures[m][d][w]);
        high = fmax(high, figures[m][d][w]);
      }
  if (high == 0)
    return;
  /* Half a decade below the least, so that no bar is a sliver. */
  const double first = floor(log10(low) - 0.5), last = ceil(log10(high));
  const double span = last > first ? last - first : 1;
  const double bottom = top + PLOT;
#define Y(value) (bottom - PLOT * (log10(value) - first) / span)

  text(svg, depth, LEFT, top - 12, "start", 14, kMeasures[m].title);
  char label[32];
  for (double e = first; e <= last; ++e) {
    const double y = bottom - PLOT * (e - first) / span;
    line(svg, depth, LEFT, y, RIGHT, y, "#dddddd", NULL);
    tick_label(label, sizeof label, pow(10, e), m != 2);
    text(svg, depth, LEFT - 6, y + 4, "end", 11, label);
  }
  line(svg, depth, LEFT, top, LEFT, bottom, "#444444", NULL);

  const int bound = find(writers, n_writers, "bound");
  const double group = (double)(RIGHT - LEFT) / n_documents;
  const double bars = n_writers * BAR + (n_writers - 1) * GAP;
  for (int d = 0; d < n_documents; ++d) {
    const double x0 = LEFT + d * group + (group - bars) / 2;
    const double bound_value = bound >= 0 ? figures[m][d][bound] : 0;
    for (int w = 0; w < n_writers; ++w) {
      const double value = figures[m][d][w];
      if (value <= 0)
        continue;
      const double x = x0 + w * (BAR + GAP), y = Y(value);
      rect(svg, depth, x, y, BAR, bottom - y,
           w == bound ? "#999999" : kColours[w]);
      if (bound_value > 0) {
        snprintf(label, sizeof label, "%.1f\u00d7", value / bound_value);
        text(svg, depth, x + BAR / 2.0, y - 4, "middle", 10, label);
      }
    }
    if (bound_value > 0)
      line(svg, depth, x0 - GAP, Y(bound_value), x0 + bars + GAP,
           Y(bound_value), "#333333", "5 3");
    text(svg, depth, LEFT + (d + 0.5) * group, bottom + 18, "middle", 13,
         documents[d]);
  }
#undef Y
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s TITLE < FIGURES > CHART.svg\n", argv[0]);
    return 2;
  }
  char measure[64], document[64], writer[64], row[256];
  double value;
  while (fgets(row, sizeof row, stdin)) {
    if (sscanf(row, "%63s %63s %63s %lf", measure, document, writer, &value) !=
        4) {
      fprintf(stderr, "not a figure: %s", row);
      return 1;
    }
    int m = 0;
    while (m < MEASURES && strcmp(kMeasures[m].name, measure) != 0)
      ++m;
    const int d = index_of(documents, &n_documents, document);
    const int w = index_of(writers, &n_writers, writer);
    if (m == MEASURES || d < 0 || w < 0) {
      fprintf(stderr, "unknown measure or too many names: %s", row);
      return 1;
    }
    figures[m][d][w] = value;
  }
  if (n_documents == 0) {
    fprintf(stderr, "no figures\n");
    return 1;
  }

  GString *svg = g_string_new("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  gint depth = 0;
  const int height = TOP + MEASURES * PITCH;
  xml_tag_start_element(svg, "svg", &depth, FALSE, FALSE, FALSE, "xmlns",
                        "http://www.w3.org/2000/svg", "font-family",
                        "DejaVu Sans, sans-serif", NULL);
  attribute(svg, "width", "%d", WIDTH);
  attribute(svg, "height", "%d", height);
  attribute(svg, "viewBox", "0 0 %d %d", WIDTH, height);
  xml_tag_append_end_element_tag(svg, &depth, FALSE, TRUE);
  rect(svg, &depth, 0, 0, WIDTH, height, "#ffffff");
  text(svg, &depth, WIDTH / 2.0, 26, "middle", 17, argv[1]);

  /* The legend: a swatch and a name a writer, then how to read the bars. */
  for (int w = 0; w < n_writers; ++w) {
    const double x = LEFT + w * 120;
    rect(svg, &depth, x, 40, 14, 14,
         w == find(writers, n_writers, "bound") ? "#999999" : kColours[w]);
    text(svg, &depth, x + 20, 52, "start", 13, writers[w]);
  }
  text(svg, &depth, LEFT, 76, "start", 12,
       "Logarithmic scale. Above each bar: its multiple of the bound "
       "(dashed: the same bytes, already rendered, appended to a GString).");

  for (int m = 0; m < MEASURES; ++m)
    panel(svg, &depth, m, TOP + 30 + m * PITCH);
  xml_tag_end_element(svg, "svg", &depth, TRUE);

  fwrite(svg->str, 1, svg->len, stdout);
  g_string_free(svg, TRUE);
  return fflush(stdout) == 0 ? 0 : 1;
}
