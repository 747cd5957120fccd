# cmake -DPICTARO=<program> -DSHELL_NAME=bash|zsh|fish -DOUT=<file> -P WriteCompletion.cmake
get_filename_component(_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_dir}")
execute_process(COMMAND "${PICTARO}" completion "${SHELL_NAME}" OUTPUT_FILE "${OUT}.tmp" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${PICTARO} completion ${SHELL_NAME} failed: ${_rc}")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
