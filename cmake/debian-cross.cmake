# What every cross build for a Debian architecture shares; included by the
# toolchain files, which set XMLTAG_TARGET_TRIPLET (the GNU triplet),
# XMLTAG_QEMU (the qemu-user program for the target) and
# CMAKE_SYSTEM_PROCESSOR. Debian's cross compilers, the target's libraries
# installed through multiarch; programs built for the target (the tests
# among them) run under qemu-user.

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${XMLTAG_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${XMLTAG_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${XMLTAG_TARGET_TRIPLET})

# Target programs run on Debian's runtime for the target as a target machine
# has it: loader, C and C++ libraries and GLib all from the multiarch
# directories, so the guest root is the host's root. Taking the loader from
# the cross toolchain's own copy in /usr/TRIPLET (qemu -L) would pair it
# with the multiarch libc.so.6 of another build, and the first
# pthread_create then never returns.
set(CMAKE_CROSSCOMPILING_EMULATOR ${XMLTAG_QEMU} -L /)

# Only the target's .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${XMLTAG_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
