# Cross build for 32-bit x86 Linux with glibc (Debian i386), whose baseline
# is the i686 without SSE2: the portable engine. Its programs run on the
# x86-64 machine itself, with no emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(XMLTAG_TARGET_TRIPLET i686-linux-gnu)
set(XMLTAG_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
