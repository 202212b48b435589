# Warnings are errors in our own code. Applied per target so that generated
# and third-party code is not held to them.
function(chroma_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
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
