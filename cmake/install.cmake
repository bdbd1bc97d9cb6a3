# Install rules: the versioned object with its SONAME links, the header, a
# pkg-config file and a CMake package, all in GNUInstallDirs locations.

include(CMakePackageConfigHelpers)

set(XMLTAG_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/xmltag)

install(
  TARGETS xmltag
  EXPORT xmltagTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT xmltag_runtime
          NAMELINK_COMPONENT xmltag_development
  INCLUDES
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(
  FILES include/xmltag.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT xmltag_development)

install(
  EXPORT xmltagTargets
  NAMESPACE xmltag::
  DESTINATION ${XMLTAG_CMAKE_DIR}
  COMPONENT xmltag_development)
configure_package_config_file(
  cmake/xmltagConfig.cmake.in ${PROJECT_BINARY_DIR}/xmltagConfig.cmake
  INSTALL_DESTINATION ${XMLTAG_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/xmltagConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(
  FILES ${PROJECT_BINARY_DIR}/xmltagConfig.cmake
        ${PROJECT_BINARY_DIR}/xmltagConfigVersion.cmake
  DESTINATION ${XMLTAG_CMAKE_DIR}
  COMPONENT xmltag_development)

# The .pc file finds its prefix from its own place, so that an install with
# `cmake --install --prefix` elsewhere still describes itself correctly.
file(RELATIVE_PATH XMLTAG_PC_PREFIX_FROM_PCFILEDIR
     /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" XMLTAG_PC_PREFIX_FROM_PCFILEDIR
                     "${XMLTAG_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(cmake/xmltag.pc.in ${PROJECT_BINARY_DIR}/xmltag.pc @ONLY)
install(
  FILES ${PROJECT_BINARY_DIR}/xmltag.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT xmltag_development)
