# Every folder under rules/ is a subsystem: its *.sql scripts join the schema
# (store/Resources.cmake) and its function register<Folder>Rules(ProcedureRegistry &)
# (folder name with a capital first letter) registers its procedures, functions
# and commit hooks. This writes the one call list, so a new subsystem is its folder.
file(GLOB larksrv_rule_entries CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/rules/*)
set(larksrv_rule_decls "")
set(larksrv_rule_calls "")
foreach(entry IN LISTS larksrv_rule_entries)
  if(NOT IS_DIRECTORY ${entry})
    continue()
  endif()
  get_filename_component(folder ${entry} NAME)
  string(SUBSTRING ${folder} 0 1 first)
  string(SUBSTRING ${folder} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(fn "register${first}${rest}Rules")
  string(APPEND larksrv_rule_decls "void ${fn}(ProcedureRegistry &registry);\n")
  string(APPEND larksrv_rule_calls "    ${fn}(registry);\n")
endforeach()
set(larksrv_rules_cpp ${CMAKE_CURRENT_BINARY_DIR}/SubsystemRules.cpp)
file(CONFIGURE OUTPUT ${larksrv_rules_cpp} CONTENT
"// Written by server/rules/Rules.cmake: one call per folder of server/rules.
#include \"server/sql/Procedures.h\"

namespace sql {

${larksrv_rule_decls}
void registerSubsystemRules(ProcedureRegistry &registry)
{
${larksrv_rule_calls}}

}  // namespace sql
")
target_sources(larksrv_lib PRIVATE ${larksrv_rules_cpp})
