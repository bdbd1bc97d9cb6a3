# Cross build for 32-bit Arm Linux with glibc, soft float (Debian armel):
# ARMv5, with no NEON. Its packages are unpacked into a sysroot
# (scripts/make-sysroot) named by $XMLTAG_SYSROOT, as s390x's are and for
# the same reason (cmake/toolchain-s390x-linux-gnu.cmake).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(XMLTAG_TARGET_TRIPLET arm-linux-gnueabi)
set(XMLTAG_QEMU qemu-arm)
set(XMLTAG_SYSROOT_ARCH armel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
