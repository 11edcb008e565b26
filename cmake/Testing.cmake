# GoogleTest for the build, and how a test program becomes CTest tests.
#
# A native build uses the installed GoogleTest and lists every test as a
# CTest test of its own. A Windows build compiles GoogleTest from Debian's
# source package for the target (no mingw build of it is packaged) and runs
# each test program once as one CTest test: every program start under wine
# costs seconds, so one start per test would take minutes per program.
include(GoogleTest)

if(CMAKE_CROSSCOMPILING AND WIN32)
  set(BUBBLEFINDER_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # The sources define the targets GTest::gtest, GTest::gmock and their _main.
  add_subdirectory(${BUBBLEFINDER_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# Registers the GoogleTest program `target` with CTest; PROPERTIES are test
# properties for each of its tests. EACH_TEST_ALONE keeps one process per
# test also under wine, for tests that must start from the library's load.
function(bubblefinder_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EACH_TEST_ALONE" "" PROPERTIES)
  set(properties)
  if(arg_PROPERTIES)
    set(properties PROPERTIES ${arg_PROPERTIES})
  endif()
  if(CMAKE_CROSSCOMPILING AND arg_EACH_TEST_ALONE)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
                         ${properties})
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    if(arg_PROPERTIES)
      set_tests_properties(${target} ${properties})
    endif()
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${properties})
  endif()
endfunction()
