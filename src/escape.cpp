/* xmltag - the escaping engine's parts that run off the single pass.
 *
 * SPDX-License-Identifier: MIT
 */

#include "escape.h"

namespace xmltag {

/* GLib's escaping has walked its input byte by byte since 2.59.2, copying
 * well-formed UTF-8 and writing references for the C1 controls; that is
 * established for 2.66 to 2.90. On any other release, non-ASCII text goes
 * to GLib. The variables are the running library's, whatever headers this
 * one was built with. */
bool utf8_rule_known() {
  return glib_major_version == 2 && glib_minor_version >= 66 &&
         glib_minor_version <= 90;
}

/* Only needed when the spare capacity may be too short to escape straight
 * into it: near the end of the buffer, and for text longer than a sixth of
 * the spare room. */
bool escaped_length(const gchar *text, gsize len, gsize *escaped) {
  engine::Counter counter;
  if (!engine::escape(counter, text, len))
    return false;
  *escaped = counter.added > G_MAXSIZE - len
                 ? G_MAXSIZE
                 : len + static_cast<gsize>(counter.added);
  return true;
}

} // namespace xmltag
