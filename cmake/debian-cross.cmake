# What every cross build for a Debian architecture shares; included by the
# toolchain files, which set XMLTAG_TARGET_TRIPLET (the GNU triplet of
# Debian's cross compilers), XMLTAG_QEMU (the qemu-user program for the
# target) and CMAKE_SYSTEM_PROCESSOR, XMLTAG_MULTIARCH where Debian's
# multiarch directories have another name than the triplet (i386-linux-gnu
# for i686-linux-gnu), and XMLTAG_SYSROOT_ARCH, the Debian architecture,
# where the target's libraries are unpacked into the sysroot
# $XMLTAG_SYSROOT names instead of installed through multiarch. Programs
# built for the target (the tests among them) run under qemu-user, or, with
# no XMLTAG_QEMU, on this machine itself (i386 programs on x86-64).

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${XMLTAG_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${XMLTAG_TARGET_TRIPLET}-g++)
if(NOT XMLTAG_MULTIARCH)
  set(XMLTAG_MULTIARCH ${XMLTAG_TARGET_TRIPLET})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${XMLTAG_MULTIARCH})

if(XMLTAG_SYSROOT_ARCH)
  set(XMLTAG_SYSROOT "$ENV{XMLTAG_SYSROOT}")
  if(NOT XMLTAG_SYSROOT)
    message(FATAL_ERROR "set XMLTAG_SYSROOT to a sysroot that "
                        "`scripts/make-sysroot ${XMLTAG_SYSROOT_ARCH} DIR` made")
  endif()
endif()

if(XMLTAG_SYSROOT)
  # The libraries, their .pc files and CMake packages from the sysroot; the
  # compilers keep their own C and C++ headers and start files. Programs run
  # on the sysroot's loader and libraries.
  set(CMAKE_FIND_ROOT_PATH ${XMLTAG_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${XMLTAG_SYSROOT})
  set(ENV{PKG_CONFIG_LIBDIR}
      ${XMLTAG_SYSROOT}/usr/lib/${XMLTAG_MULTIARCH}/pkgconfig:${XMLTAG_SYSROOT}/usr/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  # What the sysroot's libraries need in turn, found when linking programs.
  string(
    CONCAT link_flags
           "-Wl,-rpath-link,${XMLTAG_SYSROOT}/lib/${XMLTAG_MULTIARCH}"
           " -Wl,-rpath-link,${XMLTAG_SYSROOT}/usr/lib/${XMLTAG_MULTIARCH}")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${XMLTAG_QEMU} -L ${XMLTAG_SYSROOT})
  return()
endif()

# Target programs run on Debian's runtime for the target as a target machine
# has it: loader, C and C++ libraries and GLib all from the multiarch
# directories, so the guest root is the host's root. Taking the loader from
# the cross toolchain's own copy in /usr/TRIPLET (qemu -L) would pair it
# with the multiarch libc.so.6 of another build, and the first
# pthread_create then never returns.
if(XMLTAG_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${XMLTAG_QEMU} -L /)
endif()

# Only the target's .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${XMLTAG_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
