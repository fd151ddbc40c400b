# One static library per folder; sources are picked up by glob so that adding a
# unit never means editing a list another developer is editing too.
function(lark_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int lark_${name}_empty; }\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lark_warnings(${name})
endfunction()

function(lark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One test executable per library folder; every case carries the folder's label
# so `ctest -L platform` runs one library's tests.
function(lark_tests label)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${label})
  add_executable(${exe} ${srcs})
  # Client tests run inside the data layer the program makes at start.
  if(NOT label MATCHES "^(platform|server)$")
    target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/DataLayerEnvironment.cpp)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} lark_testpaths GTest::gtest GTest::gtest_main Qt6::Test)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(${exe} larksrv)
  lark_warnings(${exe})
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
