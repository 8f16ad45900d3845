# The toolchain of the windows preset: Debian's mingw-w64 cross compiler with the posix thread
# model (g++-mingw-w64-x86-64-posix), for 64-bit Windows 10 version 1903 and later.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10.0)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RUNES_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RUNES_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RUNES_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${RUNES_MINGW}-windres)
set(CMAKE_STRIP ${RUNES_MINGW}-strip)
set(CMAKE_FIND_ROOT_PATH /usr/${RUNES_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C and C++ runtimes and winpthread linked in, so the programs need only the DLLs of Windows
# itself; the posix thread model would otherwise want libwinpthread-1.dll beside them. What the
# programs never call is left out of them.
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")
