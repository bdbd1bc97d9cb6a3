# Cross build for IBM Z Linux with glibc (Debian s390x): a big-endian
# target. Debian's s390x packages are not installed beside the host's but
# unpacked into a sysroot (scripts/make-sysroot), named by $XMLTAG_SYSROOT
# (the s390x configuration of scripts/configs.sh sets it): the archive may
# carry another version of libc6 for s390x than the host runs, which
# multiarch refuses.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(XMLTAG_TARGET_TRIPLET s390x-linux-gnu)
set(XMLTAG_QEMU qemu-s390x)
set(XMLTAG_SYSROOT_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
