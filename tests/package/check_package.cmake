# The steps of the package test, run with cmake -P and -DSTEP=...:
#   install       install the build tree BUILD_DIR into a fresh PREFIX
#   find_package  configure, build and run the consumer project against PREFIX:
#                 the C host and the C++ program
#   pkg_config    compile consumer.c with the flags of bubblefinder.pc and run it
# The consumers are compiled with the compilers and flags of the build under
# test (C_COMPILER, C_FLAGS, CXX_COMPILER, CXX_FLAGS, LINKER_FLAGS), so that a
# sanitizer build links.
cmake_minimum_required(VERSION 3.25)

function(run_or_fail)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGV " " command)
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

# A Windows build runs the consumer through EMULATOR, with the DLL copied
# beside it, where Windows looks for it.
function(run_consumer program)
  separate_arguments(emulator NATIVE_COMMAND "${EMULATOR}")
  if(EXECUTABLE_SUFFIX STREQUAL ".exe")
    get_filename_component(folder "${program}" DIRECTORY)
    file(COPY "${PREFIX}/bin/bubblefinder.dll" DESTINATION "${folder}")
  endif()
  run_or_fail(${emulator} "${program}${EXECUTABLE_SUFFIX}")
endfunction()

separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run_or_fail(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")

elseif(STEP STREQUAL "find_package")
  set(build "${WORK_DIR}/find_package")
  file(REMOVE_RECURSE "${build}")
  set(toolchain)
  if(TOOLCHAIN_FILE)
    set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_FIND_ROOT_PATH=${PREFIX})
  endif()
  run_or_fail(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}" ${toolchain}
              -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_C_COMPILER=${C_COMPILER}
              "-DCMAKE_C_FLAGS=${C_FLAGS}" -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
              "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
  run_or_fail(${CMAKE_COMMAND} --build "${build}")
  run_consumer("${build}/consumer")
  run_consumer("${build}/finder_consumer")

elseif(STEP STREQUAL "pkg_config")
  find_program(PKG_CONFIG NAMES pkg-config pkgconf)
  if(NOT PKG_CONFIG)
    # The test's SKIP_REGULAR_EXPRESSION matches this line.
    message("pkg-config is not installed: skipped")
    return()
  endif()
  # Only the installed package is looked at, never the system's own files.
  set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${PC_DIR}")
  foreach(query cflags libs variable=libdir)
    execute_process(COMMAND ${PKG_CONFIG} --${query} bubblefinder
                    OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "pkg-config --${query} bubblefinder failed")
    endif()
    string(REPLACE "variable=" "" name "${query}")
    separate_arguments(${name} UNIX_COMMAND "${answer}")
  endforeach()
  set(program "${WORK_DIR}/pkg_config_consumer")
  run_or_fail(${C_COMPILER} ${c_flags} -std=c99 -Wall -Wextra -Wpedantic -Werror ${cflags}
              "${SOURCE_DIR}/consumer.c" ${libs} ${linker_flags} "-Wl,-rpath,${libdir}"
              -o "${program}")
  run_consumer("${program}")

else()
  message(FATAL_ERROR "unknown STEP \"${STEP}\"")
endif()
