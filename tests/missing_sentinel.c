/* Must not compile cleanly: the attribute list lacks its closing NULL. */

#include "xmltag.h"

gboolean forgets_sentinel(GString *out);

gboolean forgets_sentinel(GString *out) {
  return xml_tag_start_element(out, "a", NULL, TRUE, FALSE, TRUE, "k", "v");
}
