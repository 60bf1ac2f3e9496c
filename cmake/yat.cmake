if(YAT_BUILD_TESTS)
  enable_testing()
endif()
if(YAT_BUILD_TESTS OR YAT_BUILD_BENCHMARKS)
  find_package(GTest REQUIRED)  # the shared test support uses it too
endif()
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED)

# mold links the large sanitized test executables in about half the CPU time of the
# default linker; used when it is installed.
find_program(YAT_MOLD mold)
if(YAT_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=mold)
  # mold hands the output over from a child it leaves running; the CPU log would
  # not see the child's time.
  if(YAT_CPU_LOG)
    add_link_options(-Wl,--no-fork)
  endif()
endif()

# In the sanitizer build (-Og), UndefinedBehaviorSanitizer's null and alignment checks come
# with every reference bound and every member reached: they cost a sixth to a
# quarter of a library's compile time and most of an object's data (a type
# descriptor and a source location each), which every test executable then links
# and relocates. AddressSanitizer already stops a null dereference, and the x86-64
# machines we build for do not fault on misalignment; every other check stays.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
  add_compile_options(-fno-sanitize=null,alignment)
endif()
# A function with arrays or addressable locals on its stack is compiled, by default,
# with a second path that moves them to the heap when the run asks for
# stack-use-after-return checks; our runs never ask (ASAN_OPTIONS in
# CMakePresets.json), so that path is dead code in every function, which took
# about a twentieth of a library batch's compile time.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=asan-use-after-return=0)
  # g++ collects its own garbage from about 128 MB on and at each doubling; a batch
  # allocates up to about 3.4 GB, most of it live to the end, so each collection walks
  # gigabytes to free little: a tenth of a batch's compile time. It collects from 4 GB
  # on now, so a batch is compiled in the memory it allocates (up to about a third
  # more at its peak than with collections).
  add_compile_options(--param=ggc-min-expand=1000 --param=ggc-min-heapsize=4194304)
endif()
# A sanitized executable holds millions of pointers in its data (the sanitizers'
# descriptors); as a position-independent executable each is a relocation the
# linker writes and every process start applies, which about doubles the start
# of a test process. Fixed-address executables start without them.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  add_link_options(-no-pie)
endif()

# Sources compile in batches of about thirty-two: each batch parses the standard
# library and the shared headers, and emits the inline functions they share, once
# where separate files do it thirty-two times (batches of sixteen cost about 9 %
# more CPU time in all; a batch of thirty-two needs up to about 3.4 GB). Names private
# to a source file must therefore be unique within its target.
option(YAT_UNITY_BUILD "Compile each library's and test's sources in batches" ON)
set(YAT_UNITY_BATCH 32 CACHE STRING "Sources per batch (to compare build costs)")
function(yat_batch target)
  if(YAT_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${YAT_UNITY_BATCH})
    # Sized once the directory has added all its sources (some come after the call).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL yat_size_batches ${target})")
  endif()
endfunction()

# A last batch of a few sources parses all the headers again for little: where the
# others can take its sources with at most a quarter more each, they do (36 sources
# are one batch rather than 32 and 4). Other targets keep batches of YAT_UNITY_BATCH.
function(yat_size_batches target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  math(EXPR most "${YAT_UNITY_BATCH} + ${YAT_UNITY_BATCH} / 4")
  math(EXPR batches "(${count} + ${YAT_UNITY_BATCH} - 1) / ${YAT_UNITY_BATCH}")
  math(EXPR fewer "(${count} + ${most} - 1) / ${most}")
  if(fewer GREATER 0 AND fewer LESS batches)
    math(EXPR size "(${count} + ${fewer} - 1) / ${fewer}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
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

# libFuzzer targets, one beside each reader of untrusted bytes. They need clang
# (libFuzzer) and a tree of their own; clang 16 takes libstdc++ 12's std::expected
# only when told it has C++20 concepts:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16 \
#     -DCMAKE_CXX_FLAGS=-D__cpp_concepts=202002L -DYAT_FUZZ=ON -DYAT_BUILD_TESTS=OFF -DYAT_BUILD_BENCHMARKS=OFF
# and then `cmake --build build/fuzz --target <name>`, as each library's CMakeLists.txt shows.
option(YAT_FUZZ "Build the libFuzzer targets (clang only)" OFF)

# yat_fuzz_target(<name> SOURCES ... [INCLUDES ...] [LIBS ...]): a libFuzzer
# executable under YAT_FUZZ, nothing otherwise. It is built from the reader's own
# sources (SOURCES), not its library, so that only they and LIBS need clang; the
# library's include/ and src/ are on its path.
function(yat_fuzz_target name)
  if(NOT YAT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE include src ${F_INCLUDES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/test_servers.cmake)

# yat_tests(<name> SOURCES ... [LIBS ...] [FIXTURES ...] [LABEL <label>] [TESTS_PER_SHARD <n>]
#           [TOGETHER <suite>...] [SECONDS_PER_TEST <s>]): one GoogleTest executable. After each
# link its tests are listed and CTest gets a few entries for them, named
# "<executable without -tests>:<shard>/<shards>" and labelled with the executable
# (cmake/yat_test_suites.cmake says why and how they are dealt). A failing entry's
# output names its failing tests; an entry whose tests all skipped is reported as
# skipped. Each entry has a time-out of 10 s per test, 300 s at least: well past
# the tests' own hang bound (yat/testing/hang_guard.hpp, two minutes), so a wait
# that never ends fails with its message before CTest ends the process silently.
# FIXTURES names the test servers its tests need (see test_servers.cmake); LABEL adds a
# CTest label to the executable's own (`ctest -L <label>`); TESTS_PER_SHARD (60 by
# default) deals slow tests, such as a whole program driven on a display, into more entries
# so that each stays within its time-out; the suites of TOGETHER go to one entry together,
# so that what their tests share (a fixture's program, started once a process) starts once.
# SECONDS_PER_TEST, a rough guess of one test's time (1 for tests on a display, LABEL
# x11, and 0.05 otherwise), gives each entry a cost: CTest starts the costliest
# entries first, so that a long one does not start last and run alone at the end.
set(YAT_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/yat_test_suites.cmake)
function(yat_tests name)
  if(NOT YAT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL;TESTS_PER_SHARD;SECONDS_PER_TEST" "SOURCES;LIBS;FIXTURES;TOGETHER" ${ARGN})
  if(NOT T_TESTS_PER_SHARD)
    set(T_TESTS_PER_SHARD 60)
  endif()
  if(NOT T_SECONDS_PER_TEST)
    set(T_SECONDS_PER_TEST 0.05)
    if(T_LABEL STREQUAL "x11")
      set(T_SECONDS_PER_TEST 1)
    endif()
  endif()
  set(together "")
  if(T_TOGETHER)
    list(JOIN T_TOGETHER "," together)
    set(together "-DTOGETHER=${together}")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} yat-test-main GTest::gmock GTest::gtest)
  # A test body is mostly assertion macros. In the sanitizer build (-Og)
  # the vptr and pointer-overflow checks of that expanded code cost much of a test
  # file's compile time while guarding the test's own code: the libraries keep
  # them. So does AddressSanitizer's use-after-scope poisoning, which wraps every
  # temporary of those macros: a third of a test batch's machine code, a tenth of
  # its compile time. The libraries, where a dangling reference would matter, keep it.
  # A test's own loads and stores are checked by a call to the sanitizer's runtime
  # rather than by the check written out at each: the same checks, a tenth less of a
  # test batch's compile time; a run spends its time in the libraries, whose checks
  # stay inline.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
    target_compile_options(${name} PRIVATE -fno-sanitize=vptr,pointer-overflow)
  endif()
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
    target_compile_options(${name} PRIVATE -fno-sanitize-address-use-after-scope)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE --param=asan-instrumentation-with-call-threshold=0)
    endif()
  endif()
  yat_batch(${name})
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS ${suites}
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D OUT=${suites}
            -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=10 -D MIN_TIMEOUT=300 -D SKIP_CODE=77
            -D TESTS_PER_SHARD=${T_TESTS_PER_SHARD} -D MAX_SHARDS=8 -D SECONDS_PER_TEST=${T_SECONDS_PER_TEST}
            -D "LABEL=${T_LABEL}" ${together}
            -P ${YAT_TEST_SUITES_SCRIPT}
    VERBATIM)
  # An executable not built yet shows as a failing entry rather than as no tests.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake
    "if(EXISTS \"${suites}\")\n"
    "  include(\"${suites}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  yat_require_servers(${name} ${T_FIXTURES})
endfunction()

# yat_test_programs(<target> <program>...): programs that <target>'s tests start
# (children of a test, the planner itself) are built before <target> is linked;
# for a static library (a test driver), before each executable linking it is.
# add_dependencies would hold back the compiling of <target>'s sources until the
# programs and all their libraries are built; in a cold build that made the last
# test batches wait for the planner and left a core idle at the end.
function(yat_test_programs target)
  get_target_property(type ${target} TYPE)
  set(property LINK_DEPENDS)
  if(type STREQUAL "STATIC_LIBRARY")
    set(property INTERFACE_LINK_DEPENDS)
  endif()
  foreach(program IN LISTS ARGN)
    set_property(TARGET ${target} APPEND PROPERTY ${property} $<TARGET_FILE:${program}>)
  endforeach()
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
