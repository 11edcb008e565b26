# Cross-builds the 32-bit x86 Windows DLL and programs with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(BUBBLEFINDER_MINGW_TRIPLET i686-w64-mingw32)
set(BUBBLEFINDER_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
