# Fails when the client's code names more fields by string, parks more
# results in the shared scratch data sets, looks shared lists up by name, or has its windows read more of
# the application's globals than the figures kept in LookupCounts.txt: new
# code uses the tables' field handles, data sets of its own and the session
# snapshot its window was given. When a count goes down, lower its figure in
# the file with it.
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckLookupCounts.cmake
cmake_minimum_required(VERSION 3.16)

# name | folders | the texts counted (plain texts, not patterns), both lists by ','
set(measures
  "field-lookups|documents,trade,production,retail,masterdata,queries|FieldByName(QStringLiteral(,GetFieldValue(QStringLiteral("
  # The shared lists by name: windows and rules take them from TSharedLists.
  "shared-lists-by-name|components,documents,masterdata,trade,production,queries,retail,admin|SysDataSet("
  "global-reads|documents,trade,production,retail,masterdata,queries| QmApplication,(QmApplication,!QmApplication,*QmApplication,QmPower->,MyLocale.,GetOptionStr(,GetOptionInt(,GetOptionFloat(,GetOptionBool("
  # Last: the unmatched '[' of its text would join any later item to it.
  "scratch-data-sets|platform,core,components,documents,shell,masterdata,trade,production,queries,retail,admin,app|SQLDataSets[")

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/LookupCounts.txt kept REGEX "^[a-z-]+=[0-9]+$")

set(failed "")
foreach(measure IN LISTS measures)
  string(REPLACE "|" ";" parts "${measure}")
  list(GET parts 0 name)
  list(GET parts 1 folders)
  list(GET parts 2 texts)
  string(REPLACE "," ";" folders "${folders}")
  string(REPLACE "," ";" texts "${texts}")
  set(count 0)
  foreach(folder IN ITEMS ${folders})
    file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    foreach(file IN LISTS files)
      file(READ ${file} body)
      set(in_file 0)
      foreach(text IN ITEMS ${texts})
        string(LENGTH "${text}" n)
        set(rest "${body}")
        string(FIND "${rest}" "${text}" at)
        while(at GREATER -1)
          math(EXPR in_file "${in_file} + 1")
          math(EXPR from "${at} + ${n}")
          string(SUBSTRING "${rest}" ${from} -1 rest)
          string(FIND "${rest}" "${text}" at)
        endwhile()
      endforeach()
      math(EXPR count "${count} + ${in_file}")
    endforeach()
  endforeach()
  set(limit "")
  foreach(line IN LISTS kept)
    if(line MATCHES "^${name}=([0-9]+)$")
      set(limit ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(limit STREQUAL "")
    string(APPEND failed "  ${name}: no figure in LookupCounts.txt (now ${count})\n")
  elseif(count GREATER limit)
    string(APPEND failed "  ${name}: ${count}, more than the ${limit} kept\n")
  elseif(count LESS limit)
    message(STATUS "${name}: ${count}, fewer than the ${limit} kept: lower the figure in cmake/LookupCounts.txt")
  else()
    message(STATUS "${name}: ${count}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "Fields named by string, shared scratch data sets or reads of the globals grew:\n${failed}"
                      "Name a bill table's column through its handle (documents/BillTables.h), open a "
                      "query's result in a data set of its own, and read settings, rights, options and the "
                      "locale from the window's Session().")
endif()
