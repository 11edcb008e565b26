# Installation rules: the library, its header, the C++ interface, the tools
# and the package files through which other projects find them, with CMake's
# find_package (BubbleFinder::bubblefinder, BubbleFinder::finder) or, for
# the C library, with pkg-config (bubblefinder).
include(CMakePackageConfigHelpers)

set(BUBBLEFINDER_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/BubbleFinder)

install(TARGETS bubblefinder EXPORT BubbleFinderTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bubblefinder)
# The C++ interface: a static library with its header, and the library's
# own units, which it links and which no one else is meant to.
install(TARGETS bubblefinder_finder bubblefinder_core EXPORT BubbleFinderTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/bubblefinder/finder.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bubblefinder)
install(TARGETS bubble-finder bubble-finder-gen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tools' manual pages, their bash completion where bash-completion looks
# for it under the prefix (it searches XDG_DATA_DIRS), and the licence.
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/bubble-finder.1 ${PROJECT_SOURCE_DIR}/docs/man/bubble-finder-gen.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/tool/completion/bubble-finder
  ${PROJECT_SOURCE_DIR}/tool/completion/bubble-finder-gen
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT BubbleFinderTargets
  NAMESPACE BubbleFinder::
  FILE BubbleFinderTargets.cmake
  DESTINATION ${BUBBLEFINDER_CONFIG_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/BubbleFinderConfig.cmake.in
  ${PROJECT_BINARY_DIR}/BubbleFinderConfig.cmake
  INSTALL_DESTINATION ${BUBBLEFINDER_CONFIG_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BubbleFinderConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/BubbleFinderConfig.cmake
  ${PROJECT_BINARY_DIR}/BubbleFinderConfigVersion.cmake
  DESTINATION ${BUBBLEFINDER_CONFIG_DIR})

# The pkg-config file finds the prefix from its own place, so that a tree
# installed with --prefix, or moved, still describes itself correctly.
set(BUBBLEFINDER_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(BUBBLEFINDER_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_to_prefix "/prefix/${BUBBLEFINDER_PC_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(BUBBLEFINDER_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
endif()
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_LIBDIR BASE_DIRECTORY "\${prefix}" OUTPUT_VARIABLE BUBBLEFINDER_PC_LIBDIR)
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_INCLUDEDIR BASE_DIRECTORY "\${prefix}" OUTPUT_VARIABLE BUBBLEFINDER_PC_INCLUDEDIR)
configure_file(${CMAKE_CURRENT_LIST_DIR}/bubblefinder.pc.in ${PROJECT_BINARY_DIR}/bubblefinder.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/bubblefinder.pc DESTINATION ${BUBBLEFINDER_PC_DIR})

# The package test: install into a fresh prefix, then build and run a small C
# host against it, once with find_package and once with pkg-config, and a
# small C++ program against the interface with find_package.
if(BUBBLEFINDER_BUILD_TESTS)
  set(package_test_dir ${PROJECT_BINARY_DIR}/package-test)
  set(package_test_script ${PROJECT_SOURCE_DIR}/tests/package/check_package.cmake)
  set(package_test_args
    -DPREFIX=${package_test_dir}/prefix
    -DWORK_DIR=${package_test_dir}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/tests/package
    -DC_COMPILER=${CMAKE_C_COMPILER}
    "-DC_FLAGS=${CMAKE_C_FLAGS}"
    -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
    "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}"
    -DGENERATOR=${CMAKE_GENERATOR}
    -DPC_DIR=${BUBBLEFINDER_PC_DIR}
    -DEXECUTABLE_SUFFIX=${CMAKE_EXECUTABLE_SUFFIX})
  if(WIN32)
    # A mingw consumer links the import library as it is; the build's own
    # static runtime flags would make the linker look for a static library.
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    list(APPEND package_test_args "-DEMULATOR=${emulator}" -DTOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
  else()
    list(APPEND package_test_args "-DLINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}")
  endif()
  add_test(NAME package.install
    COMMAND ${CMAKE_COMMAND} -DSTEP=install -DBUILD_DIR=${PROJECT_BINARY_DIR} ${package_test_args}
            -P ${package_test_script})
  set_tests_properties(package.install PROPERTIES FIXTURES_SETUP installed_package)
  # The installed documents: manual pages that man reads without a warning,
  # completion scripts that bash loads and that complete, the licence.
  add_test(NAME package.documents
    COMMAND ${CMAKE_COMMAND} -DPREFIX=${package_test_dir}/prefix
            -DMANDIR=${CMAKE_INSTALL_MANDIR} -DDATADIR=${CMAKE_INSTALL_DATADIR}
            -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstalledDocuments.cmake)
  set_tests_properties(package.documents PROPERTIES FIXTURES_REQUIRED installed_package)
  foreach(step find_package pkg_config)
    add_test(NAME package.${step}
      COMMAND ${CMAKE_COMMAND} -DSTEP=${step} ${package_test_args} -P ${package_test_script})
    set_tests_properties(package.${step} PROPERTIES
      FIXTURES_REQUIRED installed_package SKIP_REGULAR_EXPRESSION "is not installed: skipped")
  endforeach()
endif()
