# Checks that the library's includes run one way only, down the layers:
#
#   fronts > interface > entry > search > bubbles > sectors > base, platform
#
# A file may include files of its own folder and of any lower layer; base and
# platform sit side by side and include neither each other nor anything
# above. The public header (bubblefinder/) is below every layer. Tests are
# left out: they sit above everything and may drive the whole run.
#
# Usage: cmake -DSOURCE_DIR=<folder holding the layer folders> -P CheckLayers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

set(rank_bubblefinder -1)
set(rank_base 0)
set(rank_platform 0)
set(rank_sectors 1)
set(rank_bubbles 2)
set(rank_search 3)
set(rank_entry 4)
set(rank_interface 5)
set(rank_fronts 6)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cc)
set(faults "")
set(checked 0)
foreach(file IN LISTS files)
  if(file MATCHES "_test\\.cc$")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  string(REGEX MATCH "^[^/]+" from ${file})
  if(NOT DEFINED rank_${from})
    string(APPEND faults "\n  ${file}: folder ${from}/ has no place in the layers")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    if(NOT included MATCHES "/")
      string(APPEND faults "\n  ${file}: \"${included}\" names no folder")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" to ${included})
    if(to STREQUAL from)
      continue()
    endif()
    if(NOT DEFINED rank_${to})
      string(APPEND faults "\n  ${file}: includes \"${included}\", which is in no layer")
    elseif(NOT rank_${to} LESS rank_${from})
      string(APPEND faults "\n  ${file}: ${from}/ may not include \"${included}\"")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run against the layers:${faults}")
endif()
message(STATUS "${checked} files follow the layers")
