/* xmltag - the escaping engine's part that runs off the walk.
 *
 * SPDX-License-Identifier: MIT
 */

#include "escape.h"

namespace xmltag {

/* Only asked under a GLib whose rule is not known. */
bool plain_under_any_glib(const gchar *text, gsize len) {
  for (gsize i = 0; i < len; ++i) {
    const auto c = static_cast<guchar>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c >= 0x7f)
      return false;
  }
  return true;
}

#if defined(XMLTAG_CHECK_STORES)
namespace engine {

void stored_past_the_buffer(const char *what, gsize past) {
  g_error("xmltag: a store of %s ends %" G_GSIZE_FORMAT
          " byte(s) past the end of the string's buffer",
          what, past);
}

} // namespace engine
#endif

} // namespace xmltag
