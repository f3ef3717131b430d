# Cross build of the Windows x64 DLL with Debian's mingw-w64 (the -posix
# thread model of g++), tests run under wine.
#
#   cmake -S . -B build/windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
#
# ctest in that folder then starts every test executable through wine, with
# its own prefix inside the build folder and wine's diagnostics silenced, so
# no display and no home-folder prefix are needed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VRX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VRX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VRX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VRX_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${VRX_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump for PE files")

# Libraries and headers come from the cross sysroot only; programs (wine,
# objdump) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VRX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes (libgcc, libstdc++, winpthread) are linked into each
# module, so that the DLL and the test programs need no runtime DLL beside
# them: only Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Every executable that CMake or CTest runs goes through wine (wine-run.sh).
set(VRX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEPREFIX=${VRX_WINEPREFIX}
    sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
