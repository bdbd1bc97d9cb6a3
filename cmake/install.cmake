# Install rules: the versioned object with its SONAME links, the header, a
# pkg-config file and a CMake package, all in GNUInstallDirs locations.

include(CMakePackageConfigHelpers)

set(XMLTAG_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/xmltag)

install(
  TARGETS xmltag
  EXPORT xmltagTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT xmltag_runtime
          NAMELINK_COMPONENT xmltag_development)
# The target carries its include directory itself ($<INSTALL_INTERFACE>), so
# the export names it once.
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

# The build directory is the same package, for a program developed beside
# the library (xmltag_DIR=BUILD_DIR): the two files above, which look for
# their targets beside themselves, and the targets as built.
export(EXPORT xmltagTargets NAMESPACE xmltag::
       FILE ${PROJECT_BINARY_DIR}/xmltagTargets.cmake)

# The .pc file names the prefix it is installed under as an absolute path,
# so that pkg-config knows /usr/include and the multiarch library directory
# for the system's and leaves them off a consumer's command line. It is
# written when installing, so that `cmake --install --prefix DIR` elsewhere
# describes itself too: everything but the prefix now, the prefix then.
set(XMLTAG_PC_PREFIX "@XMLTAG_PC_PREFIX@")
configure_file(cmake/xmltag.pc.in ${PROJECT_BINARY_DIR}/xmltag.pc.in @ONLY)
install(
  CODE "set(XMLTAG_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        configure_file(\"${PROJECT_BINARY_DIR}/xmltag.pc.in\"
                       \"${PROJECT_BINARY_DIR}/xmltag.pc\" @ONLY)"
  COMPONENT xmltag_development)
install(
  FILES ${PROJECT_BINARY_DIR}/xmltag.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT xmltag_development)

# And xmltag-uninstalled.pc beside the built library, which pkg-config
# takes before any xmltag.pc when PKG_CONFIG_PATH names that directory:
# the library as built, the header in the sources.
file(
  GENERATE
  OUTPUT $<TARGET_FILE_DIR:xmltag>/xmltag-uninstalled.pc
  CONTENT
    "libdir=\${pcfiledir}
includedir=${PROJECT_SOURCE_DIR}/include

Name: xmltag
Description: ${PROJECT_DESCRIPTION} (build tree)
Version: ${PROJECT_VERSION}
Requires: glib-2.0 >= ${XMLTAG_GLIB_MIN_VERSION}
Libs: -L\${libdir} -lxmltag
Cflags: -I\${includedir}
")

# The Vala binding: arch-independent, where valac looks for packages.
install(
  FILES vapi/xmltag.vapi vapi/xmltag.deps
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vala/vapi
  COMPONENT xmltag_development)
