# Cross build run under wine: the first start of wine creates its prefix
# (the Windows folder tree and registry), which takes several seconds.  That
# happens once here, at configure time, so that the test listing after each
# link and the tests themselves never race to create it.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
# Wine stamps a prefix once it is set up (the registry files follow later).
set(stamp ${VRX_WINEPREFIX}/.update-timestamp)
if(NOT EXISTS ${stamp})
  message(STATUS "Creating the wine prefix ${VRX_WINEPREFIX}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${stamp})
    message(FATAL_ERROR "wine could not create its prefix in ${VRX_WINEPREFIX}")
  endif()
endif()
