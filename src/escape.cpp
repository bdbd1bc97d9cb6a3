/* xmltag - the escaping engine's parts that run off the single pass.
 *
 * SPDX-License-Identifier: MIT
 */

#include "escape.h"

namespace xmltag {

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
