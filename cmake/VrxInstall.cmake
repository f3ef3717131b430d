# What `cmake --install` puts where: the library (with its SONAME links on
# Linux), the two public headers, a CMake package (find_package(TqVRX) gives
# the imported target TqVRX::TqVRX) and a pkg-config file.  The default
# parameter file, prmtool and vrx are installed by their own folders.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(vrx_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/TqVRX)

install(TARGETS TqVRX EXPORT TqVRXTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/TqVRX.h ${PROJECT_SOURCE_DIR}/include/TqVRXText.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT TqVRXTargets NAMESPACE TqVRX:: DESTINATION ${vrx_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TqVRXConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TqVRXConfig.cmake INSTALL_DESTINATION ${vrx_package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TqVRXConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TqVRXConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/TqVRXConfigVersion.cmake
  DESTINATION ${vrx_package_dir})

# pkg-config: paths relative to the file's own place, so that the installed
# tree may be moved.
file(RELATIVE_PATH vrx_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" vrx_pc_to_prefix "${vrx_pc_to_prefix}")
set(vrx_pc_prefix "\${pcfiledir}/${vrx_pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/TqVRX.pc.in ${CMAKE_CURRENT_BINARY_DIR}/TqVRX.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TqVRX.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
