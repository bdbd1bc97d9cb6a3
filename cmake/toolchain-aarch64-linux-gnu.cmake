# Cross build for 64-bit Arm Linux with glibc, with Debian's cross compilers
# and arm64 libraries installed through multiarch. Programs built for the
# target (the tests among them) run under qemu-aarch64.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(XMLTAG_TARGET_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${XMLTAG_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${XMLTAG_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${XMLTAG_TARGET_TRIPLET})

# Target programs run on Debian's arm64 runtime as a target machine has it:
# loader, C and C++ libraries and GLib all from the multiarch directories
# (libc6:arm64, libstdc++6:arm64, libglib2.0-0:arm64), so the guest root is
# the host's root. Taking the loader from the cross toolchain's own copy in
# /usr/aarch64-linux-gnu (qemu -L) would pair it with the multiarch
# libc.so.6 of another build, and the first pthread_create then never
# returns.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# Only the target's .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${XMLTAG_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
