# Run after a test executable is linked (cmake -P): lists its tests and writes the
# CTest entries for them to OUT. Starting a sanitized executable costs about a
# second of CPU, which one entry per suite paid over four hundred times, more than
# the tests themselves; so the tests are dealt into a few shards, one entry each, by
# GoogleTest's own sharding (round robin over the listing, which spreads a slow
# suite's tests over the shards). An executable gets one shard per TESTS_PER_SHARD
# tests, at most MAX_SHARDS.
#
# Inputs: EXE, OUT, WORKING_DIR, TIMEOUT (seconds per test of a shard, at least
# MIN_TIMEOUT per entry), SKIP_CODE (the exit code of a run whose every test skipped),
# TESTS_PER_SHARD, MAX_SHARDS, SECONDS_PER_TEST (a guess, for each entry's COST);
# optionally LABEL, a label every entry carries besides the executable's name, and
# TOGETHER, suites (separated by commas) whose tests share what their fixture sets
# up once per process, such as a program started on a display: they all go to one
# entry, so that it is set up once rather than in every shard that got one of them.
# The entries then run filters of their tests, dealt so that each has about as many.
foreach(input EXE OUT WORKING_DIR TIMEOUT MIN_TIMEOUT SKIP_CODE TESTS_PER_SHARD MAX_SHARDS SECONDS_PER_TEST)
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
set(tests 0)
set(together 0)
set(units "")  # the tests outside TOGETHER, dealt one by one
if(DEFINED TOGETHER)
  string(REPLACE "," ";" TOGETHER "${TOGETHER}")
endif()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)")
    math(EXPR tests "${tests} + 1")
    list(FIND TOGETHER "${suite}" found)
    if(found GREATER -1)
      math(EXPR together "${together} + 1")
    else()
      list(APPEND units "${suite}.${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(tests EQUAL 0)
  message(FATAL_ERROR "${EXE} lists no tests:\n${listing}")
endif()

# Entries are named "<executable without -tests>:<shard>/<shards>".
get_filename_component(exe_name "${EXE}" NAME)
set(labels "${exe_name}")
if(DEFINED LABEL AND NOT LABEL STREQUAL "")
  string(APPEND labels ";${LABEL}")
endif()
string(REGEX REPLACE "-tests$" "" prefix "${exe_name}")
math(EXPR shards "(${tests} + ${TESTS_PER_SHARD} - 1) / ${TESTS_PER_SHARD}")
if(shards GREATER MAX_SHARDS)
  set(shards ${MAX_SHARDS})
endif()
if(DEFINED TOGETHER)
  list(LENGTH units unit_count)
  math(EXPR unit_count "${unit_count} + 1")
  if(shards GREATER unit_count)
    set(shards ${unit_count})
  endif()
  # The first entry takes the tests of TOGETHER; then each other test goes to the
  # entry with the fewest tests so far.
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(shard_tests_${index} 0)
    set(shard_filter_${index} "")
  endforeach()
  set(shard_tests_0 ${together})
  foreach(suite IN LISTS TOGETHER)
    string(APPEND shard_filter_0 ":${suite}.*")
  endforeach()
  foreach(unit IN LISTS units)
    set(emptiest 0)
    foreach(index RANGE ${last})
      if(shard_tests_${index} LESS shard_tests_${emptiest})
        set(emptiest ${index})
      endif()
    endforeach()
    math(EXPR shard_tests_${emptiest} "${shard_tests_${emptiest}} + 1")
    string(APPEND shard_filter_${emptiest} ":${unit}")
  endforeach()
  set(most 0)
  foreach(index RANGE ${last})
    if(shard_tests_${index} GREATER most)
      set(most ${shard_tests_${index}})
    endif()
  endforeach()
endif()
if(DEFINED TOGETHER)
  math(EXPR timeout "${TIMEOUT} * ${most}")
else()
  math(EXPR timeout "${TIMEOUT} * ((${tests} + ${shards} - 1) / ${shards})")
endif()
if(timeout LESS MIN_TIMEOUT)
  set(timeout ${MIN_TIMEOUT})
endif()
# An entry's COST: its tests' guessed seconds, and a second for starting a sanitized
# process. CTest starts the entries of highest cost first (its own measured times
# replace them once a run has recorded them); math() has only integers, so the
# guess is taken in milliseconds.
if(NOT SECONDS_PER_TEST MATCHES "^([0-9]*)(\\.([0-9]*))?$")
  message(FATAL_ERROR "SECONDS_PER_TEST is not a number: ${SECONDS_PER_TEST}")
endif()
set(whole "${CMAKE_MATCH_1}")
string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 fraction)
if(whole STREQUAL "")
  set(whole 0)
endif()
string(REGEX REPLACE "^0+([0-9])" "\\1" fraction "${fraction}")
math(EXPR milliseconds_per_test "${whole} * 1000 + ${fraction}")
function(entry_cost tests out)
  math(EXPR milliseconds "1000 + ${tests} * ${milliseconds_per_test}")
  math(EXPR seconds "${milliseconds} / 1000")
  math(EXPR rest "${milliseconds} % 1000 + 1000")
  string(SUBSTRING "${rest}" 1 3 rest)
  set(${out} "${seconds}.${rest}" PARENT_SCOPE)
endfunction()

# Read by CTest when it runs: under GTEST_REPEAT=N (scripts/test.sh --repeat) each
# test runs N times, and the entries' time-outs grow with it.
string(CONCAT script "# Written by yat_test_suites.cmake from ${exe_name} --gtest_list_tests\n"
  "set(yat_repeat \"\$ENV{GTEST_REPEAT}\")\n"
  "if(NOT yat_repeat MATCHES \"^[1-9][0-9]*\$\")\n"
  "  set(yat_repeat 1)\n"
  "endif()\n"
  "math(EXPR yat_timeout \"${timeout} * \${yat_repeat}\")\n")
set(entries "")
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(entry "${prefix}:${number}/${shards}")
  list(APPEND entries "[=[${entry}]=]")
  if(DEFINED TOGETHER)
    string(SUBSTRING "${shard_filter_${index}}" 1 -1 filter)
    set(environment "GTEST_FILTER=${filter}")
    set(entry_tests ${shard_tests_${index}})
  else()
    set(environment "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    # GoogleTest deals test i to shard i % shards.
    math(EXPR entry_tests "(${tests} - ${index} + ${shards} - 1) / ${shards}")
  endif()
  entry_cost(${entry_tests} cost)
  # YAT_TEST_TIMEOUT: the test main reports a hang before the runner ends the entry.
  string(APPEND script
    "add_test([=[${entry}]=] [=[${EXE}]=])\n"
    "set(yat_environment [=[${environment}]=] \"YAT_TEST_TIMEOUT=\${yat_timeout}\")\n"
    "set_tests_properties([=[${entry}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIR}]=]"
    " ENVIRONMENT \"\${yat_environment}\""
    " TIMEOUT \${yat_timeout} COST ${cost} SKIP_RETURN_CODE ${SKIP_CODE} LABELS [=[${labels}]=])\n")
endforeach()
# The entries' names, for properties set after this file (test_servers.cmake).
list(JOIN entries " " entries)
string(APPEND script "set([=[${exe_name}_TESTS]=] ${entries})\n")
file(WRITE "${OUT}" "${script}")
