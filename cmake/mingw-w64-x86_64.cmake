# Cross-builds the x86-64 Windows DLL and programs with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(BUBBLEFINDER_MINGW_TRIPLET x86_64-w64-mingw32)
set(BUBBLEFINDER_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
