# Cross-building the Windows programs on Debian with mingw-w64 (x86-64, posix
# threads so that std::thread and std::mutex exist). Everything is linked
# statically: the programs must start on a plain Windows installation, which
# has no C++ runtime, zlib or pthread DLL of ours.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ATV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ATV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ATV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ATV_MINGW}-windres)
set(CMAKE_AR ${ATV_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ATV_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# The dependencies built from source (scripts/build-windows) live in a prefix
# of the build tree; the compiler's own sysroot holds zlib and the system
# import libraries.
if(NOT ATV_DEPS_PREFIX)
  set(ATV_DEPS_PREFIX ${CMAKE_BINARY_DIR}/deps/prefix)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ATV_MINGW} ${ATV_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the test programs under Wine.
find_program(ATV_WINE NAMES wine64 wine PATHS /usr/lib/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ATV_WINE})
