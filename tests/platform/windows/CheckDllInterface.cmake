# Checks what TqVRX.dll offers and what it needs, from its PE tables:
#  - its exports by name are exactly the functions that the Linux build of the
#    same sources exports (REFERENCE, a libTqVRX.so, listed by LINUX_CHECK,
#    the Linux library's own export check, with HEADER and NM);
#  - it imports from Windows' own DLLs only, so nothing (no compiler runtime)
#    has to be shipped beside it.
#
#   cmake -DDLL=... -DOBJDUMP=... [-DREFERENCE=... -DLINUX_CHECK=... -DHEADER=... -DNM=...]
#         -P CheckDllInterface.cmake
cmake_minimum_required(VERSION 3.25)

# Windows' own DLLs, lower case; the universal C runtime comes as api-ms-win-*.
set(system_dll_pattern "^(kernel32|msvcrt|ucrtbase|ntdll|advapi32|user32|api-ms-win-[a-z0-9-]+)\\.dll$")

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${DLL}")
endif()
string(REPLACE "\n" ";" lines "${dump}")

# Exported names follow the "[Ordinal/Name Pointer] Table" heading, one per
# line as "[   n] Name", up to the next blank line.
set(exports "")
set(imports "")
set(in_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    list(APPEND imports "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT exports)
if(exports STREQUAL "")
  message(FATAL_ERROR "${DLL} exports nothing by name")
endif()

if(REFERENCE)
  # The Linux library's list, from its own export check (which also holds it
  # to the public header).
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIBRARY=${REFERENCE} -DHEADER=${HEADER} -DNM=${NM}
                          -P ${LINUX_CHECK}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "-- exports: ([^\n]*)")
    message(FATAL_ERROR "the export check of ${REFERENCE} failed:\n${out}${err}")
  endif()
  string(REPLACE " " ";" expected "${CMAKE_MATCH_1}")
  set(expected_from "${REFERENCE}")
else()
  # Without a Linux build to compare with, only the form of the names is
  # checked: plain C names of the library's prefix.
  set(expected "")
  foreach(name IN LISTS exports)
    if(name MATCHES "^VRX[A-Za-z0-9]+$")
      list(APPEND expected ${name})
    endif()
  endforeach()
  set(expected_from "names of the form VRX... (no Linux library given)")
endif()
list(SORT expected)
if(NOT exports STREQUAL expected)
  string(REPLACE ";" " " e "${exports}")
  string(REPLACE ";" " " x "${expected}")
  message(FATAL_ERROR "exports differ\n  ${DLL}: ${e}\n  ${expected_from}: ${x}")
endif()

foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" lower)
  if(NOT lower MATCHES "${system_dll_pattern}")
    message(FATAL_ERROR "${DLL} imports from ${dll}, which is not a Windows system DLL")
  endif()
endforeach()

string(REPLACE ";" " " e "${exports}")
string(REPLACE ";" " " i "${imports}")
message(STATUS "exports (as ${expected_from}): ${e}")
message(STATUS "imports: ${i}")
