# Checks a Windows DLL's tables with mingw's objdump -p: the export table
# holds findPELKOBubbles alone, by that plain name at ordinal 1, in a DLL
# named bubblefinder.dll, and the DLL imports only Windows system DLLs (no
# libgcc, libstdc++ or winpthread DLL, which hosts do not have).
#   cmake -DOBJDUMP=... -DDLL=... -P check_dll.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE tables RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()
set(failures)

string(REGEX MATCH "\nName[ \t]+[0-9a-f]+ ([^\n]*)\n" name "${tables}")
if(NOT CMAKE_MATCH_1 STREQUAL "bubblefinder.dll")
  list(APPEND failures "the DLL calls itself \"${CMAKE_MATCH_1}\"")
endif()
if(NOT tables MATCHES "\nOrdinal Base[ \t]+1\n")
  list(APPEND failures "the ordinal base is not 1")
endif()
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] \\+base\\[ *[0-9]+\\]" addresses "${tables}")
if(NOT addresses MATCHES "^\n\t\\[ *0\\] \\+base\\[ *1\\]$")
  list(APPEND failures "the export address table is not one entry at ordinal 1: ${addresses}")
endif()
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(.*)" names "${tables}")
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" names "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\] [^\n]+" names "${names}")
if(NOT names STREQUAL "] findPELKOBubbles")
  list(APPEND failures "the exported names are not findPELKOBubbles alone: ${names}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${tables}")
if(NOT imports)
  list(APPEND failures "no import found")
endif()
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" import "${import}")
  string(TOLOWER "${import}" lower)
  if(NOT lower MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
    list(APPEND failures "imports ${import}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message("${DLL}: exports findPELKOBubbles at ordinal 1; imports ${imports}")
