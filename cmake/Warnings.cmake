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

# The layers' headers are included as "<layer>/file.h". Each layer's include
# root is a folder of the build tree holding one link, <layer> -> src/<layer>,
# and it reaches only the targets that link the layer: core/ cannot include
# a gui/ header, imaging/ a core/ one, base/ an imaging/ one (the build
# fails with "No such file or directory"; tests/layering checks it).
function(pictaro_layer_includes target layer dir)
  set(_root "${CMAKE_BINARY_DIR}/layers/${layer}")
  file(MAKE_DIRECTORY "${_root}")
  file(CREATE_LINK "${dir}" "${_root}/${layer}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${_root}")
endfunction()

# Adds the project's sources of one folder to a library: every .cpp below it.
function(pictaro_library name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${_srcs})
  get_filename_component(_layer "${dir}" NAME)
  pictaro_layer_includes(${name} ${_layer} "${dir}")
  target_link_libraries(${name} PRIVATE pictaro_warnings)
endfunction()
