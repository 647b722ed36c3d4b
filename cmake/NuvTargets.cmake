# Shared helpers for the project's targets.

set(NUV_WARNINGS -Wall -Wextra)

# Precompiled headers: one for headless code (standard headers only), one for
# code that uses wxWidgets. Every target reuses one of two PCH objects so the
# headers are compiled once per build.
add_library(nuv_pch_std STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_compile_options(nuv_pch_std PRIVATE ${NUV_WARNINGS})
target_precompile_headers(nuv_pch_std PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_std.h)

add_library(nuv_pch_wx STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_compile_options(nuv_pch_wx PRIVATE ${NUV_WARNINGS})
target_link_libraries(nuv_pch_wx PUBLIC ${wxWidgets_LIBRARIES})
target_precompile_headers(nuv_pch_wx PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_wx.h)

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
endfunction()

# nuv_test(<name> [WX] SOURCES ... DEPS ...)
#   One GoogleTest program for a library, with the shared test main.
#   Paths reach the tests through the environment (nuvtest::SourceDir(),
#   nuvtest::TestDir()), never as compile definitions, so ccache hits
#   from any checkout folder.
function(nuv_test name)
  cmake_parse_arguments(A "WX" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${NUV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} nuv_testmain GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM nuv_pch_wx)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "NUV_SHARED_DIR=${CMAKE_SOURCE_DIR}/../shared;NUV_SOURCE_DIR=${CMAKE_SOURCE_DIR};NUV_TEST_DIR=${CMAKE_CURRENT_SOURCE_DIR}/tests"
      TIMEOUT 600)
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
