/* Built on the code gdbus-codegen made from the example's introspection
 * data (--c-namespace Example, --interface-prefix org.example.Xmltag.):
 * prints the interfaces as the generated code holds them. */

#include "dbus-print.h"
#include "example-dbus.h"

int main(void) {
  print_interface(example_greeter_interface_info());
  print_interface(example_counter_interface_info());
  return 0;
}
