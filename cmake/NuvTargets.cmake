# Shared helpers for the project's targets.

set(NUV_WARNINGS -Wall -Wextra)

# Test code is compiled with -Og: a third less compile time than -O2 for the
# test files, with the same warnings; the libraries they test keep the
# build type's level.
# Under clang's AddressSanitizer (scripts/test's sanitizer build) it is -O0:
# clang's warnings do not depend on the optimiser, the sanitizers check the
# same code (more closely unoptimised), and a test batch compiles in under a
# third of the time. Every file of test code takes it there, NUV_TEST_OPT or not,
# as the precompiled header it reads must have the same level.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NUV_SANITIZE STREQUAL "address,undefined")
  set(NUV_TEST_OPT "")
  add_compile_options("$<${NUV_TEST_CODE}:-O0>")
else()
  set(NUV_TEST_OPT $<$<NOT:$<CONFIG:Debug>>:-Og>)
endif()

# Precompiled headers: one for headless code (standard headers only), one for
# code that uses wxWidgets. Every target reuses one of two PCH objects so the
# headers are compiled once per build. Each is named in angle brackets from the
# source folder: the wrapper CMake writes then holds no absolute path, so a
# checkout in another folder compiles the same wrapper, ccache gives back the
# same header, and every file that reads it hits the cache too.
add_library(nuv_pch_std STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_compile_options(nuv_pch_std PRIVATE ${NUV_WARNINGS})
target_include_directories(nuv_pch_std PRIVATE ${CMAKE_SOURCE_DIR})
target_precompile_headers(nuv_pch_std PRIVATE <cmake/pch_std.h>)

add_library(nuv_pch_wx STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_compile_options(nuv_pch_wx PRIVATE ${NUV_WARNINGS})
target_link_libraries(nuv_pch_wx PUBLIC ${wxWidgets_LIBRARIES})
target_include_directories(nuv_pch_wx PRIVATE ${CMAKE_SOURCE_DIR})
target_precompile_headers(nuv_pch_wx PRIVATE <cmake/pch_wx.h>)

# The test programs' two: the same headers plus GoogleTest and GoogleMock,
# which every test file includes and which cost most of its compile time.
add_library(nuv_pch_test STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_compile_options(nuv_pch_test PRIVATE ${NUV_WARNINGS} ${NUV_TEST_OPT})
target_link_libraries(nuv_pch_test PUBLIC GTest::gtest GTest::gmock)
target_include_directories(nuv_pch_test PRIVATE ${CMAKE_SOURCE_DIR})
target_precompile_headers(nuv_pch_test PRIVATE <cmake/pch_test.h>)

add_library(nuv_pch_wxtest STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_compile_options(nuv_pch_wxtest PRIVATE ${NUV_WARNINGS} ${NUV_TEST_OPT})
target_link_libraries(nuv_pch_wxtest PUBLIC ${wxWidgets_LIBRARIES} GTest::gtest GTest::gmock)
target_include_directories(nuv_pch_wxtest PRIVATE ${CMAKE_SOURCE_DIR})
target_precompile_headers(nuv_pch_wxtest PRIVATE <cmake/pch_wxtest.h>)

# nuv_library(<name> [WX] SOURCES ... DEPS ...)
#   A static library of one subsystem. WX: the library uses wxWidgets.
function(nuv_library name)
  cmake_parse_arguments(A "WX" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${NUV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_WX)
    target_link_libraries(${name} PUBLIC ${wxWidgets_LIBRARIES})
    target_precompile_headers(${name} REUSE_FROM nuv_pch_wx)
  else()
    target_precompile_headers(${name} REUSE_FROM nuv_pch_std)
  endif()
  if(NUV_UNITY_LIBS)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL nuv_batch_test_sources ${name})")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Test files are compiled in batches: most of a test file's time goes to
# instantiating the same GoogleTest, standard and project templates, which a
# batch does once. Each file still includes what it uses (a build with
# -DNUV_UNITY_TESTS=OFF checks that), and line tables keep the file names.
# The batches are written here rather than by CMake's unity build, whose
# batches include their files by absolute path: ours include them by a path
# relative to the batch, so a checkout in another folder compiles the same
# batch text and finds it in ccache.
# A file whose helpers clash with another's in the same program is left out
# of the batches with SKIP_UNITY_BUILD_INCLUSION.
option(NUV_UNITY_TESTS "Compile each test program's files in batches" ON)
# The libraries' files the same way: two fifths of their compile time goes.
# The sanitizer build of scripts/test compiles them one at a time
# (-DNUV_UNITY_LIBS=OFF), which checks that each includes what it uses.
option(NUV_UNITY_LIBS "Compile each library's files in batches" ON)
# Library files whose own helpers clash with a neighbour's in a batch (the
# same name in an anonymous namespace, a using-directive), compiled alone;
# a new clash names both files in its error, and the later one goes here.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/compiled-alone.txt NUV_COMPILED_ALONE REGEX "^[^#]")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/cmake/compiled-alone.txt)
set(NUV_UNITY_BATCH 8 CACHE STRING "Files per batch")

# Run at the end of the test program's folder, once its CMakeLists has set
# the source properties (SKIP_UNITY_BUILD_INCLUSION) that keep a file out.
function(nuv_batch_test_sources name)
  get_target_property(sources ${name} SOURCES)
  # A file named twice compiles once, as CMake would have it.
  list(REMOVE_DUPLICATES sources)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches)
  set(kept)
  set(batch)
  set(index 0)
  foreach(src IN LISTS sources)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated ${src} GENERATED)
    get_source_file_property(nopch ${src} SKIP_PRECOMPILE_HEADERS)
    # A file with flags of its own is compiled alone, as CMake's unity build does.
    set(own OFF)
    foreach(prop COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${src} ${prop})
      if(value)
        set(own ON)
      endif()
    endforeach()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
    if(rel IN_LIST NUV_COMPILED_ALONE)
      set(skip ON)
    endif()
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$" OR skip OR generated OR nopch OR own)
      list(APPEND kept ${src})
      continue()
    endif()
    list(APPEND batch ${path})
    list(LENGTH batch size)
    if(size EQUAL NUV_UNITY_BATCH)
      _nuv_write_batch(${dir} ${index} "${batch}" out)
      list(APPEND kept ${out})
      math(EXPR index "${index} + 1")
      set(batch)
    endif()
  endforeach()
  if(batch)
    _nuv_write_batch(${dir} ${index} "${batch}" out)
    list(APPEND kept ${out})
  endif()
  set_property(TARGET ${name} PROPERTY SOURCES ${kept})
endfunction()

function(_nuv_write_batch dir index files out)
  set(text "// Written by the build: one batch of test files.\n")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${dir} ${f})
    string(APPEND text "#include \"${rel}\"\n")
  endforeach()
  set(file ${dir}/batch_${index}.cpp)
  # Rewritten only when its text changes, so a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# nuv_test_times()
#   Gives each test of the current folder listed in cmake/test-times.txt its
#   time there (seconds on 2 cores) as its COST, at the folder's end, over
#   what the folder set. CTest starts the tests of highest COST first, and
#   takes its own times of the last run only for a test without one: with
#   one COST for every window program they started in the order declared,
#   and a long one could run alone at the end. A test not listed keeps its
#   own (a window program 10, a headless one none).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/test-times.txt nuv_test_time_lines)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test-times.txt)
foreach(line IN LISTS nuv_test_time_lines)
  if(line MATCHES "^([A-Za-z0-9_]+) ([0-9.]+)$")
    set(NUV_TEST_TIME_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
function(nuv_test_times)
  get_property(asked DIRECTORY PROPERTY NUV_TEST_TIMES_ASKED)
  if(NOT asked)
    set_property(DIRECTORY PROPERTY NUV_TEST_TIMES_ASKED ON)
    cmake_language(DEFER CALL nuv_apply_test_times)
  endif()
endfunction()
function(nuv_apply_test_times)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(DEFINED NUV_TEST_TIME_${test})
      set_tests_properties(${test} PROPERTIES COST ${NUV_TEST_TIME_${test}})
    endif()
  endforeach()
endfunction()

# nuv_test(<name> [WX] SOURCES ... DEPS ...)
#   One GoogleTest program for a library, with the shared test main.
#   WX: the program uses wxWidgets or a display (the wx test main and PCH);
#   without it the program is headless: no wxWidgets in it at all, and the
#   sanitizer run covers it (label "headless"; WX ones are labelled "gui").
#   Paths reach the tests through the environment (nuvtest::SourceDir(),
#   TestDir(), BuildDir(), and EnvValue() for the programs under test, see
#   nuv_test_program), never as compile definitions, so ccache hits
#   from any checkout folder; a program started by hand reads them from the
#   CTest file beside it. A WX program starts a display of its own (Xvfb),
#   so window tests run side by side. A program whose tests pass but some skip
#   exits with 77, which CTest reports as skipped.
function(nuv_test name)
  cmake_parse_arguments(A "WX" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${NUV_WARNINGS} ${NUV_TEST_OPT})
  if(A_WX)
    target_link_libraries(${name} PRIVATE ${A_DEPS} nuv_testmain_wx GTest::gtest GTest::gmock)
    target_precompile_headers(${name} REUSE_FROM nuv_pch_wxtest)
    set(label gui)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} nuv_testmain GTest::gtest GTest::gmock)
    target_precompile_headers(${name} REUSE_FROM nuv_pch_test)
    set(label headless)
  endif()
  if(NUV_UNITY_TESTS)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL nuv_batch_test_sources ${name})")
    # GCC takes the files of a batch for headers and warns about every
    # fixture in an anonymous namespace; one file at a time it never would.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  nuv_test_times()
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "NUV_SHARED_DIR=${CMAKE_SOURCE_DIR}/../shared;NUV_SOURCE_DIR=${CMAKE_SOURCE_DIR};NUV_TEST_DIR=${CMAKE_CURRENT_SOURCE_DIR}/tests;NUV_BUILD_DIR=${CMAKE_BINARY_DIR}"
      SKIP_RETURN_CODE 77
      LABELS ${label}
      TIMEOUT 1200)
  if(A_WX)
    # Each window program has a display of its own; how many run at once is
    # bounded by scripts/test's resource file (timing-sensitive window tests
    # starve when every core runs a toolkit at once).
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "displays:1")
    # Window programs take minutes where most headless ones take seconds:
    # started first, so a long one never runs alone at the end of a run on
    # a clean checkout (CTest has no times of its own there to order by);
    # the listed ones cost their times instead (nuv_test_times).
    set_tests_properties(${name} PROPERTIES COST 10)
  endif()
  set_property(GLOBAL APPEND PROPERTY NUV_TEST_PROGRAMS_${label} ${name})
endfunction()

# nuv_test_program(<test> <variable> <target>)
#   Gives test <test> the path of program <target> in environment variable
#   <variable> (nuvtest::EnvValue). Before nuv_test_shards, which copies it.
#   The name starts with NUV_: a program started by hand takes only those
#   from the CTest file beside it.
function(nuv_test_program test variable target)
  if(NOT variable MATCHES "^NUV_")
    message(FATAL_ERROR "nuv_test_program(${test} ${variable}): the name must start with NUV_")
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${variable}=$<TARGET_FILE:${target}>")
endfunction()

# nuv_test_shards(<test> <count> [TIMEOUT <seconds>])
#   Runs a long window test program as <count> CTest tests side by side, each
#   on a display of its own: <test> runs part 0, <test>_1 ... the others.
#   Each part keeps the program's environment; TIMEOUT only bounds a hang.
function(nuv_test_shards test count)
  cmake_parse_arguments(A "" "TIMEOUT" "" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 1800)
  endif()
  get_test_property(${test} ENVIRONMENT env)
  get_test_property(${test} LABELS labels)
  get_test_property(${test} RESOURCE_GROUPS groups)
  get_test_property(${test} COST cost)
  set_tests_properties(${test} PROPERTIES TIMEOUT ${A_TIMEOUT}
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=0")
  math(EXPR last "${count} - 1")
  foreach(shard RANGE 1 ${last})
    add_test(NAME ${test}_${shard} COMMAND ${test} --gtest_brief=1)
    set_tests_properties(${test}_${shard} PROPERTIES
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${shard}"
        SKIP_RETURN_CODE 77 LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
    if(groups)
      set_tests_properties(${test}_${shard} PROPERTIES RESOURCE_GROUPS "${groups}")
    endif()
    if(cost)
      set_tests_properties(${test}_${shard} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# nuv_test_under_wm(<test> <suffix> FILTER <gtest filter> [TIMEOUT <seconds>])
#   Runs the tests of window test program <test> that the filter names as
#   the CTest test <test>_wm_<suffix>, on a display of its own with a window
#   manager on it (NUV_TEST_WM=openbox): frames, placement, stacking and
#   focus as on a desktop. Keeps the program's environment, shards left out.
function(nuv_test_under_wm test suffix)
  cmake_parse_arguments(A "" "FILTER;TIMEOUT" "" ${ARGN})
  if(NOT A_FILTER)
    message(FATAL_ERROR "nuv_test_under_wm(${test} ${suffix}): FILTER is missing")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 1200)
  endif()
  get_test_property(${test} ENVIRONMENT env)
  get_test_property(${test} LABELS labels)
  get_test_property(${test} RESOURCE_GROUPS groups)
  list(FILTER env EXCLUDE REGEX "^GTEST_")
  set(name ${test}_wm_${suffix})
  add_test(NAME ${name} COMMAND ${test} --gtest_brief=1 --gtest_filter=${A_FILTER})
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${env};NUV_TEST_WM=openbox"
      SKIP_RETURN_CODE 77 LABELS "${labels};wm" TIMEOUT ${A_TIMEOUT})
  if(groups)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "${groups}")
  endif()
  get_test_property(${test} COST cost)
  if(cost)
    set_tests_properties(${name} PROPERTIES COST ${cost})
  endif()
endfunction()

# nuv_test_large_text(<test> FILTER <gtest filter>)
#   Runs the tests of window test program <test> that the filter names as
#   the CTest test <test>_large_text, with the toolkit's text in a second font
#   at one and a half times the size (NUV_TEST_LARGE_TEXT=1) from the start.
function(nuv_test_large_text test)
  cmake_parse_arguments(A "" "FILTER" "" ${ARGN})
  if(NOT A_FILTER)
    message(FATAL_ERROR "nuv_test_large_text(${test}): FILTER is missing")
  endif()
  get_test_property(${test} ENVIRONMENT env)
  get_test_property(${test} LABELS labels)
  get_test_property(${test} RESOURCE_GROUPS groups)
  list(FILTER env EXCLUDE REGEX "^GTEST_")
  set(name ${test}_large_text)
  add_test(NAME ${name} COMMAND ${test} --gtest_brief=1 --gtest_filter=${A_FILTER})
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${env};NUV_TEST_LARGE_TEXT=1"
      SKIP_RETURN_CODE 77 LABELS "${labels}" TIMEOUT 600)
  if(groups)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "${groups}")
  endif()
endfunction()

# nuv_string_tables(<target> <program>)
#   Embeds resources/<program>/strings.<lang>.txt and commands.<lang>.txt
#   (fr, en) into <target>; the symbols are kStrings_<program>_<lang> and
#   kCommands_<program>_<lang>, registered by the program.
function(nuv_string_tables target program)
  foreach(kind strings commands)
    if(kind STREQUAL "strings")
      set(prefix kStrings)
    else()
      set(prefix kCommands)
    endif()
    foreach(lang fr en)
      set(input ${CMAKE_SOURCE_DIR}/resources/${program}/${kind}.${lang}.txt)
      if(EXISTS ${input})
        set(output ${CMAKE_CURRENT_BINARY_DIR}/${kind}_${program}_${lang}.cpp)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
                    -DSYMBOL=${prefix}_${program}_${lang} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedStrings.cmake
            DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedStrings.cmake
            COMMENT "Embedding ${program} ${kind} (${lang})")
        target_sources(${target} PRIVATE ${output})
        set_source_files_properties(${output} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# nuv_embed_resources(<target> <symbol> <file>...)
#   Embeds binary files named <number>.<ext> into <target> as the arrays
#   <symbol>_ids, _bytes, _sizes and _count (see cmake/EmbedResources.cmake).
function(nuv_embed_resources target symbol)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  string(REPLACE ";" "\\;" inputs "${ARGN}")
  add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DSYMBOL=${symbol} -DOUTPUT=${output} "-DINPUTS=${inputs}"
              -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
      DEPENDS ${ARGN} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
      COMMENT "Embedding ${symbol}")
  target_sources(${target} PRIVATE ${output})
  set_source_files_properties(${output} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
