# Fails when a source file includes across the layers it must not reach:
#   filters, params and toolkit include neither the public header TqVRX.h nor
#   anything of src/interface (only the interface meets the C descriptor);
#   the toolkit includes nothing of src/filters (it knows no filter);
#   the neutral core includes nothing but the core.
# Usage: cmake -DSOURCE_DIR=<repository>/src -P CheckIncludeGraph.cmake
set(rules
  "filters|TqVRX\\.h|interface/"
  "params|TqVRX\\.h|interface/"
  "toolkit|TqVRX\\.h|interface/|filters/"
  "core|TqVRX\\.h|interface/|filters/|params/|toolkit/|platform/")
set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts layer)
  list(JOIN parts "|" forbidden)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "[\"<](${forbidden})")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(STRIP "${line}" line)
        string(APPEND failures "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "includes across layers:\n${failures}")
endif()
