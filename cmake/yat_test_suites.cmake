# Run after a test executable is linked (cmake -P): lists its tests and writes one
# CTest entry per test suite to OUT, each running the executable with a filter on
# that suite. Every entry is a process of its own, so starting a sanitized process
# is paid once per suite instead of once per test.
#
# Inputs: EXE, OUT, WORKING_DIR, TIMEOUT (seconds per test of the suite, at least
# MIN_TIMEOUT per entry), SKIP_CODE (the exit code of a run whose every test skipped);
# optionally LABEL, a label every entry carries besides the executable's name.
foreach(input EXE OUT WORKING_DIR TIMEOUT MIN_TIMEOUT SKIP_CODE)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "yat_test_suites.cmake needs -D ${input}=...")
  endif()
endforeach()

execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
endif()

# The listing is "Suite." lines, each followed by "  Test" lines; parameterised and
# typed ones carry a "# ..." comment after the name.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ ]*#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
if(suites STREQUAL "")
  message(FATAL_ERROR "${EXE} lists no tests:\n${listing}")
endif()

# Entries are named "<executable without -tests>:<suite>": two executables may
# hold suites of the same name.
get_filename_component(exe_name "${EXE}" NAME)
set(labels "${exe_name}")
if(DEFINED LABEL AND NOT LABEL STREQUAL "")
  string(APPEND labels ";${LABEL}")
endif()
string(REGEX REPLACE "-tests$" "" prefix "${exe_name}")
set(script "# Written by yat_test_suites.cmake from ${exe_name} --gtest_list_tests\n")
set(entries "")
foreach(suite IN LISTS suites)
  list(APPEND entries "[=[${prefix}:${suite}]=]")
  math(EXPR timeout "${TIMEOUT} * ${count_${suite}}")
  if(timeout LESS MIN_TIMEOUT)
    set(timeout ${MIN_TIMEOUT})
  endif()
  string(APPEND script
    "add_test([=[${prefix}:${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${prefix}:${suite}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIR}]=]"
    " TIMEOUT ${timeout} SKIP_RETURN_CODE ${SKIP_CODE} LABELS [=[${labels}]=])\n")
endforeach()
# The entries' names, for properties set after this file (test_servers.cmake).
list(JOIN entries " " entries)
string(APPEND script "set([=[${exe_name}_TESTS]=] ${entries})\n")
file(WRITE "${OUT}" "${script}")
