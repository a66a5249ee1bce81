# Configures and builds the consumer project (any failure, a warning included, fails the test),
# checks that its default build built no layout program, then runs its layout run, whose page
# Ghostscript must accept. OPTIONS: further cache settings of the consumer, separated by '|'.
string(REPLACE "|" ";" options "${OPTIONS}")
set(launcher)
if(CXX_LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CXX_LAUNCHER})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${CONSUMER_BINARY}
    -DLIBRARY_ROOT=${LIBRARY_ROOT} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${launcher} ${options}
  RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "The consumer project does not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${CONSUMER_BINARY} --parallel 8 RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "The consumer project does not build")
endif()

foreach(program tov6_zuzire tov6_vundo tov6_nobs liblayout_program.a)
  file(GLOB_RECURSE built LIST_DIRECTORIES false ${CONSUMER_BINARY}/${program})
  if(built)
    message(FATAL_ERROR "The consumer's default build built ${program}: ${built}")
  endif()
endforeach()

set(page ${CONSUMER_BINARY}/consumer_run.ps)
file(REMOVE ${page})
execute_process(COMMAND ${CONSUMER_BINARY}/consumer_run WORKING_DIRECTORY ${CONSUMER_BINARY}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The consumer's layout run ends with status ${status}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${page})
  message(FATAL_ERROR "The consumer's layout run wrote no page")
endif()
execute_process(COMMAND gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage ${page}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Ghostscript refuses the consumer's page:\n${out}\n${err}")
endif()
