# Cross build for 64-bit little-endian POWER Linux with glibc (Debian
# ppc64el): plain char is unsigned there.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(XMLTAG_TARGET_TRIPLET powerpc64le-linux-gnu)
set(XMLTAG_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
