/* Prints a D-Bus interface as GDBus holds it: every name, type, direction,
 * access and annotation, in document order. Shared by the reader of the
 * XML and by the program built on gdbus-codegen's output, so that the two
 * can be held to one expected text. */

#ifndef DBUS_PRINT_H
#define DBUS_PRINT_H

#include <gio/gio.h>

#include <stdio.h>

static void print_annotations(GDBusAnnotationInfo **annotations,
                              const char *indent) {
  for (; annotations != NULL && *annotations != NULL; annotations++)
    printf("%sannotation %s = %s\n", indent, (*annotations)->key,
           (*annotations)->value);
}

static void print_args(GDBusArgInfo **args, const char *kind) {
  for (; args != NULL && *args != NULL; args++) {
    printf("    %s %s %s\n", kind, (*args)->name, (*args)->signature);
    print_annotations((*args)->annotations, "      ");
  }
}

static const char *access_name(GDBusPropertyInfoFlags flags) {
  switch ((int)flags) {
  case G_DBUS_PROPERTY_INFO_FLAGS_READABLE:
    return "read";
  case G_DBUS_PROPERTY_INFO_FLAGS_WRITABLE:
    return "write";
  case G_DBUS_PROPERTY_INFO_FLAGS_READABLE |
      G_DBUS_PROPERTY_INFO_FLAGS_WRITABLE:
    return "readwrite";
  default:
    return "(none)";
  }
}

static void print_interface(const GDBusInterfaceInfo *iface) {
  printf("interface %s\n", iface->name);
  print_annotations(iface->annotations, "  ");
  for (GDBusMethodInfo **m = iface->methods; m != NULL && *m != NULL; m++) {
    printf("  method %s\n", (*m)->name);
    print_args((*m)->in_args, "in");
    print_args((*m)->out_args, "out");
    print_annotations((*m)->annotations, "    ");
  }
  for (GDBusSignalInfo **s = iface->signals; s != NULL && *s != NULL; s++) {
    printf("  signal %s\n", (*s)->name);
    print_args((*s)->args, "arg");
    print_annotations((*s)->annotations, "    ");
  }
  for (GDBusPropertyInfo **p = iface->properties; p != NULL && *p != NULL;
       p++) {
    printf("  property %s %s %s\n", (*p)->name, (*p)->signature,
           access_name((*p)->flags));
    print_annotations((*p)->annotations, "    ");
  }
}

#endif
