// The canary: the engine's comparisons against the running GLib's
// g_markup_escape_text() (tests/exhaustive_test.cpp and
// tests/engine_test.cpp, built into this program too) with the library's
// own escaping forced on, whatever GLib this is. The program defines the
// version the library reads (tests/other_glib_version.c) and sets it to a
// release the gate knows, so that no value goes to GLib and GLib's function
// is only the oracle. It fails under a GLib whose rule is not the
// library's, which is what must be known before the gate lets a new GLib
// through (CONTRIBUTING.md).

#include "glib_releases.h"
#include "xmltag.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

extern "C" void set_running_glib_version(unsigned int major,
                                         unsigned int minor);

namespace {

class LibraryEscapingForced : public ::testing::Environment {
  void SetUp() override {
    constexpr glib_releases::Release kKnown = glib_releases::FirstKnown();
    static_assert(kKnown.known, "the table names no release the gate knows");
    set_running_glib_version(kKnown.major, kKnown.minor);
  }
};

::testing::Environment *const kForced =
    ::testing::AddGlobalTestEnvironment(new LibraryEscapingForced);

// The library takes the version from the first object that exports it:
// were this program's not exported, the library would read GLib's own,
// hand it every value under a GLib it does not know, and every comparison
// would pass.
TEST(Canary, TheLibraryReadsThisProgramsVersion) {
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "glib_major_version"), &glib_major_version);
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "glib_minor_version"), &glib_minor_version);
}

} // namespace
