# Checks what TqVRX.dll offers and what it needs, from its PE tables:
#  - its exports by name are exactly the functions that the Linux build of the
#    same sources exports (REFERENCE, a libTqVRX.so), or, without a reference,
#    functions declared in the public header (HEADER);
#  - it imports from Windows' own DLLs only, so nothing (no compiler runtime)
#    has to be shipped beside it.
#
#   cmake -DDLL=... -DOBJDUMP=... -DHEADER=... [-DREFERENCE=... -DNM=...] -P CheckDllInterface.cmake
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
  execute_process(COMMAND ${NM} -D --defined-only ${REFERENCE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${REFERENCE}")
  endif()
  string(REPLACE "\n" ";" nm_lines "${out}")
  set(expected "")
  foreach(line IN LISTS nm_lines)
    if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
      list(APPEND expected "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(expected_from "${REFERENCE}")
else()
  file(STRINGS ${HEADER} declarations REGEX "^TQVRX_API")
  set(declared "")
  foreach(line IN LISTS declarations)
    if(line MATCHES "(VRX[A-Za-z0-9]+)\\(")
      list(APPEND declared ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # Without a Linux build to compare with, the DLL may export any subset of
  # the header's functions, but nothing else.
  set(expected "")
  foreach(name IN LISTS exports)
    if(name IN_LIST declared)
      list(APPEND expected ${name})
    endif()
  endforeach()
  set(expected_from "${HEADER} (no Linux library given)")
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
