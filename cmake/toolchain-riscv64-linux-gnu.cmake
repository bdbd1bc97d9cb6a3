# Cross build for 64-bit RISC-V Linux with glibc (Debian riscv64): plain
# char is unsigned there.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(XMLTAG_TARGET_TRIPLET riscv64-linux-gnu)
set(XMLTAG_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
