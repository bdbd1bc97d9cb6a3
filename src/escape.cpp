/* xmltag - the escaping engine's parts that run off the single pass.
 *
 * SPDX-License-Identifier: MIT
 */

#include "escape.h"

namespace xmltag {

/* Only needed when the spare capacity may be too short to escape straight
 * into it: near the end of the buffer, and for text longer than a sixth of
 * the spare room. */
gsize escaped_length(const gchar *text, gsize len) {
  engine::Counter counter;
  engine::escape(counter, text, len);
  return counter.added > G_MAXSIZE - len
             ? G_MAXSIZE
             : len + static_cast<gsize>(counter.added);
}

/* Only asked under a GLib whose rule is not known. */
bool plain_under_any_glib(const gchar *text, gsize len) {
  for (gsize i = 0; i < len; ++i) {
    const auto c = static_cast<guchar>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c >= 0x7f)
      return false;
  }
  return true;
}

} // namespace xmltag
