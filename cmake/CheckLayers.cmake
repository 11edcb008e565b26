# Checks that the library's includes run one way only, down the layers:
#
#   fronts > interface > entry > search > bubbles > sectors > base, platform
#
# A file may include files of its own folder and of any lower layer; base and
# platform sit side by side and include neither each other nor anything
# above. The public header (bubblefinder/) is below every layer. Tests are
# left out: they sit above everything and may drive the whole run.
#
# The same check runs over the tool's folders with layers of their own:
# LAYERS gives each folder its rank ("common:0;formats:2"), and BELOW the
# folders of another tree that lie below every one of them (the library's).
#
# Usage: cmake -DSOURCE_DIR=<folder holding the layer folders>
#              [-DLAYERS=<folder:rank;...> -DBELOW=<folder;...>] -P CheckLayers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

if(NOT LAYERS)
  set(LAYERS base:0 platform:0 sectors:1 bubbles:2 search:3 entry:4 interface:5 fronts:6)
  set(BELOW bubblefinder)
endif()
foreach(layer IN LISTS LAYERS)
  string(REPLACE ":" ";" layer "${layer}")
  list(GET layer 0 folder)
  list(GET layer 1 rank)
  set(rank_${folder} ${rank})
endforeach()
foreach(folder IN LISTS BELOW)
  set(rank_${folder} -1)
endforeach()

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
