# Cross build for 32-bit Arm Linux with glibc, hard float (Debian armhf): a
# target where gsize and pointers have 32 bits.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(XMLTAG_TARGET_TRIPLET arm-linux-gnueabihf)
set(XMLTAG_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
