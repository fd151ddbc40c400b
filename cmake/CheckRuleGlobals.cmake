# Fails when a rule file reads the application's globals: the bill engine,
# the bill rules and the rule files of the windows take the session snapshot
# (and the options drawn from it) as values, so that a table of cases can
# state everything they depend on.
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckRuleGlobals.cmake
cmake_minimum_required(VERSION 3.16)

set(patterns
  documents/QmBillEngine.* documents/QmBillLineCalc.* documents/QmBillPrices.* documents/QmBillTotals.*
  documents/QmBillCheck.* documents/QmBillState.* documents/QmBillPower.* documents/BillFeatures.*
  trade/*Rules.* masterdata/*Rules.*)
set(globals "QmApplication|QmPower|MyLocale|SysPublic|GetOption[A-Za-z]*")
# A whole name: not part of a longer one (QmApplicationFx.h, TQmPower pass).
set(name_regex "(^|[^A-Za-z0-9_])(${globals})([^A-Za-z0-9_]|$)")

set(violations "")
set(count 0)
foreach(pattern IN LISTS patterns)
  file(GLOB files ${SOURCE_DIR}/${pattern})
  foreach(file IN LISTS files)
    math(EXPR count "${count} + 1")
    file(STRINGS ${file} lines REGEX "${name_regex}")
    # A ';' in a line splits it in the list: keep the pieces that name a
    # global. An include names a header, not a global.
    list(FILTER lines INCLUDE REGEX "${name_regex}")
    list(FILTER lines EXCLUDE REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      endif()
      string(APPEND violations "  ${rel}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(count LESS 20)
  message(FATAL_ERROR "Only ${count} rule files found: the list of rule files is out of date")
endif()
if(violations)
  message(FATAL_ERROR "Rule files reading the application's globals (take them from the session instead):\n${violations}")
endif()
message(STATUS "No global is read by the ${count} rule files")
