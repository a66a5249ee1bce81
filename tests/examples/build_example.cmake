# Configures and builds an example project with the compiler (and the compiler launcher, when
# one is given) of the enclosing build. Only the example's program is built, with -Wall -Wextra;
# a failure or a compiler warning fails the test.
set(launcher "")
if(CXX_LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CXX_LAUNCHER})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${EXAMPLE_SOURCE} -B ${EXAMPLE_BINARY}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${launcher} "-DCMAKE_CXX_FLAGS=-Wall -Wextra"
  RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "The example project does not configure")
endif()
get_filename_component(program ${EXAMPLE_SOURCE} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${EXAMPLE_BINARY} --parallel 8 --target ${program}
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status OR log MATCHES "warning:")
  message(FATAL_ERROR "The example project does not build without warnings:\n${log}")
endif()
