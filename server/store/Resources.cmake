# The schema scripts and seed tables travel inside the server binary, so a data
# folder can be created wherever the binary runs. The framework's scripts are in
# schema/, each subsystem's in rules/<subsystem>/; they all reach the loader as
# one folder (:/larksrv/schema), run in the order of their names.
file(GLOB_RECURSE larksrv_seed_data CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/seed/*.txt)
file(GLOB larksrv_schema_data CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/schema/*.sql ${CMAKE_CURRENT_SOURCE_DIR}/rules/*/*.sql)
set(larksrv_schema_names "")
foreach(script IN LISTS larksrv_schema_data)
  get_filename_component(name ${script} NAME)
  if(name IN_LIST larksrv_schema_names)
    message(FATAL_ERROR "Two schema scripts are named ${name}: each name must be unique over schema/ and rules/")
  endif()
  list(APPEND larksrv_schema_names ${name})
  set_source_files_properties(${script} PROPERTIES QT_RESOURCE_ALIAS schema/${name})
endforeach()
qt_add_resources(larksrv_lib larksrv_sql_data PREFIX /larksrv FILES ${larksrv_schema_data} ${larksrv_seed_data})
