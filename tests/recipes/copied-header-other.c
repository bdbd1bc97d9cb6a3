/* The second file of copied-header.c's program: it calls one function of
 * examples/recipes.h and must not be warned of the others. */

#include "recipes.h"

void other_file_writes(GString *xml);

void other_file_writes(GString *xml) {
  text_element_with_attributes(xml, "b", "&", NULL, NULL);
}
