# The schema scripts and seed tables travel inside the server binary, so a data
# folder can be created wherever the binary runs.
file(GLOB_RECURSE larksrv_sql_data CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/schema/*.sql ${CMAKE_CURRENT_SOURCE_DIR}/seed/*.txt)
qt_add_resources(larksrv_lib larksrv_sql_data PREFIX /larksrv FILES ${larksrv_sql_data})
