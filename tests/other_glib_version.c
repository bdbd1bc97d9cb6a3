/* The running GLib's version as the library reads it, defined by the test
 * program itself so that the library binds these rather than GLib's: the
 * program can then be any GLib release it likes. Kept apart from glib.h,
 * which declares them constant. */

unsigned int glib_major_version = 2;
unsigned int glib_minor_version = 74;

void set_running_glib_version(unsigned int major, unsigned int minor) {
  glib_major_version = major;
  glib_minor_version = minor;
}
