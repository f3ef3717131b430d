# The library's sources are compiled once into an object library; the shipped
# shared library and the static library that internal tests link are both
# made from those objects.  Each folder under src/ adds its own sources with
# vrx_sources().
add_library(TqVRX_objects OBJECT)
target_include_directories(TqVRX_objects PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(TqVRX_objects PUBLIC TQVRX_BUILDING)
set_target_properties(TqVRX_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

function(vrx_sources)
  target_sources(TqVRX_objects PRIVATE ${ARGN})
endfunction()
