# Fails when a source file includes a header of a library that its own
# library may not use: a library uses only those to its left in
#   platform, core, components, documents, {shell masterdata trade production
#   queries retail admin}, app
# and the server uses the platform alone; inside components, the kinds of
# control keep an order of their own, and inside the server the store uses
# none of the rules (below).
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake

# The level of each client library; a library may include lower levels only.
set(level_platform 0)
set(level_core 1)
set(level_components 2)
set(level_documents 3)
foreach(f shell masterdata trade production queries retail admin)
  set(level_${f} 4)
endforeach()
set(level_app 5)
set(folders platform core components documents shell masterdata trade production queries retail admin app server)

# The includes of the files below `dir` that name a folder under `prefix`
# ("" or "components/"), as entries "folder|  file: line".
function(folder_includes dir prefix out)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.inc)
  set(entries "")
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${prefix}[A-Za-z_]+/")
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"${prefix}([A-Za-z_]+)/.*" "\\1" target "${line}")
      string(STRIP "${line}" line)
      list(APPEND entries "${target}|  ${rel}: ${line}")
    endforeach()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(folder IN LISTS folders)
  folder_includes(${folder} "" entries)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "\\|.*" "" target "${entry}")
    if(NOT DEFINED level_${target} AND NOT target STREQUAL "server")
      continue()
    endif()
    if(target STREQUAL folder)
      continue()
    endif()
    if(folder STREQUAL "server")
      set(ok FALSE)
      if(target STREQUAL "platform")
        set(ok TRUE)
      endif()
    elseif(target STREQUAL "server")
      set(ok FALSE)
    elseif(level_${target} LESS level_${folder})
      set(ok TRUE)
    else()
      set(ok FALSE)
    endif()
    if(NOT ok)
      string(REGEX REPLACE "^[^|]*\\|" "" where "${entry}")
      string(APPEND violations "${where}\n")
    endif()
  endforeach()
endforeach()

# Inside components, each kind of control includes only the kinds to its left,
# so that no two kinds need each other; the shared menus reach the controls
# through components/MenuProvider.h. A header at the top of components is
# open to every kind.
set(kinds views edits buttons grid panels pickers menus)
set(index 0)
foreach(kind IN LISTS kinds)
  set(kind_${kind} ${index})
  math(EXPR index "${index} + 1")
endforeach()
file(GLOB kind_dirs LIST_DIRECTORIES true ${SOURCE_DIR}/components/*)
foreach(dir IN LISTS kind_dirs)
  if(IS_DIRECTORY ${dir})
    get_filename_component(kind ${dir} NAME)
    if(NOT DEFINED kind_${kind})
      string(APPEND violations "  components/${kind}: a kind of control without a place in the kind order of cmake/CheckLayers.cmake\n")
    endif()
  endif()
endforeach()
foreach(kind IN LISTS kinds)
  folder_includes(components/${kind} "components/" entries)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "\\|.*" "" target "${entry}")
    if(NOT target STREQUAL kind AND (NOT DEFINED kind_${target} OR NOT kind_${target} LESS kind_${kind}))
      string(REGEX REPLACE "^[^|]*\\|" "" where "${entry}")
      string(APPEND violations "${where}\n")
    endif()
  endforeach()
endforeach()

# Inside the server, the store keeps rows and knows no business rule: the
# rules reach it through the hooks they register (server/store/StoreHooks.h),
# never the other way round.
foreach(layer IN ITEMS store)
  folder_includes(server/${layer} "server/" entries)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "\\|.*" "" target "${entry}")
    if(target STREQUAL "rules")
      string(REGEX REPLACE "^[^|]*\\|" "" where "${entry}")
      string(APPEND violations "${where}\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Headers included against the layer order:\n${violations}")
endif()
message(STATUS "Every include follows the layer order")
