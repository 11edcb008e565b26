# What both Windows toolchains share: Debian's mingw-w64 compilers with the
# POSIX thread model, which gives the full C++ thread library (std::thread,
# std::mutex); libgcc, libstdc++ and winpthread are linked into every binary,
# so that a DLL or program imports only Windows system DLLs. REQUIRES
# BUBBLEFINDER_MINGW_TRIPLET and BUBBLEFINDER_WINE_ARCH set by the includer.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${BUBBLEFINDER_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BUBBLEFINDER_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BUBBLEFINDER_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${BUBBLEFINDER_MINGW_TRIPLET}-objdump)

# Appended, so that a consumer can add the root of an installed package.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${BUBBLEFINDER_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(bubblefinder_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${bubblefinder_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${bubblefinder_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${bubblefinder_static_runtime}")

# Tests and test discovery run the Windows programs through wine (one
# program name: test discovery takes no emulator arguments).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run-${BUBBLEFINDER_WINE_ARCH})
