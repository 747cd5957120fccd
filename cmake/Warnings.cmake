# One warning set for every target of the project.
add_library(pictaro_warnings INTERFACE)
target_compile_options(pictaro_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align -Wimplicit-fallthrough -Wformat=2)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(pictaro_warnings INTERFACE -Wshadow=local)
  # GCC 12 reports false -Wrestrict positives inside libstdc++'s string
  # concatenation at -O3 (GCC bug 105329).
  target_compile_options(pictaro_warnings INTERFACE -Wno-restrict)
endif()
if(PICTARO_WERROR)
  target_compile_options(pictaro_warnings INTERFACE -Werror)
endif()

# Adds the project's sources of one folder to a library: every .cpp below it.
function(pictaro_library name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE pictaro_warnings)
endfunction()
