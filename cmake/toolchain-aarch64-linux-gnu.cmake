# Cross build for 64-bit Arm Linux with glibc, with Debian's cross compilers
# and arm64 libraries installed through multiarch. Programs built for the
# target (the tests among them) run under qemu-aarch64.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(XMLTAG_TARGET_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${XMLTAG_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${XMLTAG_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${XMLTAG_TARGET_TRIPLET})

# The target's C library lives under /usr/aarch64-linux-gnu; its GLib and
# GoogleTest in the multiarch directories below /usr.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L
                                  /usr/${XMLTAG_TARGET_TRIPLET})

# Only the target's .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${XMLTAG_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
