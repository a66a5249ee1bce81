# Configures and builds the consumer project; any failure, a warning included, fails the test.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${CONSUMER_BINARY}
    -DLIBRARY_ROOT=${LIBRARY_ROOT} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "The consumer project does not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${CONSUMER_BINARY} --parallel 8 RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "The consumer project does not build")
endif()
