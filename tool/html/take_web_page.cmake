# Copies the browser page's pieces for html_format.cc, or leaves an empty
# list when the page has not been built; a file that would not change is not
# written, so that the tool is rebuilt only when the page changes.
#
# Usage: cmake -DPIECES=<built bubble-finder-page.inc> -DOUT=<file> -P take_web_page.cmake
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
if(EXISTS "${PIECES}")
  file(COPY_FILE "${PIECES}" "${OUT}" ONLY_IF_DIFFERENT)
else()
  set(none "// Built without the browser page (see missingPageMessage).\n")
  set(old "")
  if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
  endif()
  if(NOT old STREQUAL none)
    file(WRITE "${OUT}" "${none}")
  endif()
endif()
