# Fails when the committed outputs of the bill-schema generator differ from
# what it writes now: the bill tables and both posting tables come from one
# description of the families, so none of them may be edited by hand.
# Run as: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P CheckGenerated.cmake
find_program(PYTHON3 python3 REQUIRED)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${PYTHON3} ${SOURCE_DIR}/tools/billschema/gen_bills.py --out ${WORK_DIR}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gen_bills.py failed: ${err}")
endif()
file(GLOB_RECURSE written RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(NOT written)
  message(FATAL_ERROR "gen_bills.py wrote nothing")
endif()
set(differ "")
foreach(f IN LISTS written)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${f} ${SOURCE_DIR}/${f} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    string(APPEND differ "  ${f}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(differ)
  message(FATAL_ERROR "These files differ from what tools/billschema/gen_bills.py writes "
                      "(change the generator and run it):\n${differ}")
endif()
message(STATUS "The bill tables and posting tables are as the generator writes them")
