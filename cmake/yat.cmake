include(GoogleTest)
if(YAT_BUILD_TESTS)
  enable_testing()
endif()
if(YAT_BUILD_TESTS OR YAT_BUILD_BENCHMARKS)
  find_package(GTest REQUIRED)  # the shared test support uses it too
endif()
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED)

# Sources compile in batches of about eight: each batch parses the standard
# library and the shared headers once where separate files parse them eight times.
# Names private to a source file must therefore be unique within its target.
option(YAT_UNITY_BUILD "Compile each library's and test's sources in batches" ON)
function(yat_batch target)
  if(YAT_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# yat_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library with its public headers under include/.
function(yat_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  yat_batch(${name})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/test_servers.cmake)

# yat_tests(<name> SOURCES ... [LIBS ...] [FIXTURES ...]): one GoogleTest executable,
# registered test by test with CTest; every test has a time-out. FIXTURES names
# the test servers its tests need (see test_servers.cmake).
function(yat_tests name)
  if(NOT YAT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  yat_batch(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  yat_require_servers(${name} ${T_FIXTURES})
endfunction()

# yat_benchmark(<name> SOURCES ... LIBS ... [CASES ...]): a Google Benchmark
# executable, built by default and never run by the tests. With CASES, one test
# checks that it lists exactly those cases, in that order.
function(yat_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;CASES" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  if(YAT_BUILD_TESTS AND B_CASES)
    list(JOIN B_CASES " " cases)
    add_test(NAME ${name}.ListsItsCases
             COMMAND sh -c "$<TARGET_FILE:${name}> --benchmark_list_tests | tr '\\n' ' '")
    set_tests_properties(${name}.ListsItsCases PROPERTIES PASS_REGULAR_EXPRESSION "${cases} " TIMEOUT 30)
  endif()
endfunction()
