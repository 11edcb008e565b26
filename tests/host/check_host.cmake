# Runs the host program's calls (calls.txt) on the sample map, a generated
# map, a plot data file and stores, in a fresh WORK_DIR, and keeps what they
# give: results.txt, console.txt and the written .bsf files. With REFERENCE
# set, these must equal the files of that folder byte for byte, the console
# output once each line end of the reference is CR LF (Windows text output).
#   cmake -DHOST=... -DLIBRARY=... -DGENERATOR=... [-DEMULATOR=...]
#         -DSOURCE_DIR=... -DSAMPLE=... -DWORK_DIR=... [-DREFERENCE=...]
#         [-DCRLF_CONSOLE=ON] -P check_host.cmake
cmake_minimum_required(VERSION 3.25)

function(run_or_fail)
  execute_process(COMMAND ${ARGV} WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(JOIN ARGV " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${output}${errors}")
  endif()
endfunction()

if(REFERENCE AND NOT EXISTS "${REFERENCE}/results.txt")
  # The test's SKIP_REGULAR_EXPRESSION matches this line.
  message("no results of the Linux library in ${REFERENCE}: skipped")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${SOURCE_DIR}/courses.txt" "${SOURCE_DIR}/calls.txt" DESTINATION "${WORK_DIR}")
file(COPY_FILE "${SAMPLE}" "${WORK_DIR}/sample.bsf")
file(COPY_FILE "${SAMPLE}" "${WORK_DIR}/store.bsf")
separate_arguments(emulator NATIVE_COMMAND "${EMULATOR}")
run_or_fail(${emulator} "${GENERATOR}" --sectors 3000 --seed 7 --output generated.bsf)
# Straight into a file: an output variable would have its CR LF made LF.
execute_process(COMMAND ${emulator} "${HOST}" "${LIBRARY}" calls.txt results.txt
                WORKING_DIRECTORY "${WORK_DIR}" OUTPUT_FILE "${WORK_DIR}/console.txt"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the host failed (${status})")
endif()

if(NOT REFERENCE)
  return()
endif()
file(GLOB written RELATIVE "${WORK_DIR}" "${WORK_DIR}/*.bsf")
foreach(name results.txt ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/${name}" "${REFERENCE}/${name}"
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${name} differs from the Linux library's ${REFERENCE}/${name}")
  endif()
endforeach()
file(READ "${REFERENCE}/console.txt" expected HEX)
file(READ "${WORK_DIR}/console.txt" console HEX)
if(CRLF_CONSOLE)
  string(REGEX REPLACE "(..)" "\\1 " expected "${expected}")
  string(REPLACE "0a " "0d0a " expected "${expected}")
  string(REPLACE " " "" expected "${expected}")
endif()
if(NOT console STREQUAL expected)
  message(FATAL_ERROR "the console output differs from the Linux library's")
endif()
