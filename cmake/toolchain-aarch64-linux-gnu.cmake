# Cross build for 64-bit Arm Linux with glibc (Debian arm64), the
# architecture the library ships for.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(XMLTAG_TARGET_TRIPLET aarch64-linux-gnu)
set(XMLTAG_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
