# GoogleTest for a cross build: the host's installed libraries are of no use
# to the target, so the sources that Debian's googletest package installs are
# built here with the cross compiler.  Its CMake names the targets
# GTest::gtest, GTest::gtest_main, ... as find_package(GTest) does natively.
set(VRX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${VRX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${VRX_GOOGLETEST_SOURCE} (package googletest)")
endif()

set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VRX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

foreach(lib gtest gtest_main gmock gmock_main)
  # Third-party code: our warning flags (and -Werror) do not apply to it.
  target_compile_options(${lib} PRIVATE -w)
endforeach()
