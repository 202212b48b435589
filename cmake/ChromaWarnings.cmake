# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Warnings in our own code. Applied per target so that generated and
# third-party code is not held to them. They are errors only when the build
# asks for it with CMake's own switch, -DCMAKE_COMPILE_WARNING_AS_ERROR=ON:
# CI does (.ci/run sets CHROMA_WARNINGS_AS_ERRORS=ON, which the build scripts
# pass on), while a packager's build with another compiler or other flags is
# not stopped by a new warning.
#
# GCC 12 (Debian 12's) reports -Wrestrict in libstdc++'s own std::string
# copies once they are inlined at -O3, a false positive inside the library's
# headers that stops a Release build with warnings as errors. That one
# warning is left out, for GCC 12 only.
function(chroma_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
endfunction()

# Adds a GoogleTest executable for one test folder and registers its tests.
# chroma_add_test(NAME sources... LIBS libs...)
function(chroma_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # the rigs shared by the tests of several folders
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  chroma_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  set_property(GLOBAL APPEND PROPERTY CHROMA_TEST_BINARIES $<TARGET_FILE:${name}>)
endfunction()

# Puts the shipped calibration files (CCMfiles/default.txt) next to a
# program, where it looks for them.
function(chroma_copy_ccmfiles target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data/CCMfiles
            $<TARGET_FILE_DIR:${target}>/CCMfiles)
endfunction()
