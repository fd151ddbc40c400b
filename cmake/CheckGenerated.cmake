# Fails when committed files differ from what their generator writes now, so
# that none of them is edited by hand.
# Run as: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -DGENERATOR=<script, from the repo>
#               -DCOMMITTED=<folder of the committed files, from the repo; default the repo>
#               [-DGENERATOR_ENV=NAME=value] -P CheckGenerated.cmake
# The generator is run with --out WORK_DIR and writes there the files it owns,
# by their paths under COMMITTED.
find_program(PYTHON3 python3 REQUIRED)
if(NOT COMMITTED)
  set(COMMITTED .)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${GENERATOR_ENV} ${PYTHON3} ${SOURCE_DIR}/${GENERATOR} --out ${WORK_DIR}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${err}")
endif()
file(GLOB_RECURSE written RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(NOT written)
  message(FATAL_ERROR "${GENERATOR} wrote nothing")
endif()
set(differ "")
foreach(f IN LISTS written)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${f} ${SOURCE_DIR}/${COMMITTED}/${f} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    string(APPEND differ "  ${COMMITTED}/${f}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(differ)
  message(FATAL_ERROR "These files differ from what ${GENERATOR} writes (change the generator and run it):\n${differ}")
endif()
message(STATUS "The files of ${COMMITTED} are as ${GENERATOR} writes them")
