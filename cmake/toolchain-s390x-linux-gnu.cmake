# Cross build for IBM Z Linux with glibc (Debian s390x): a big-endian
# target.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(XMLTAG_TARGET_TRIPLET s390x-linux-gnu)
set(XMLTAG_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
