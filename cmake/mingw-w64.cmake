# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain; the programs and tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLVMM_MINGW x86_64-w64-mingw32)
# The POSIX-threads flavour of the compiler: its C++ library has std::thread and std::mutex, which GCC 12's win32
# flavour lacks.
set(CMAKE_C_COMPILER ${TOLVMM_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVMM_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVMM_MINGW}-windres)

# Headers and libraries of the target only; packages built for it elsewhere are given by their <Package>_DIR.
set(CMAKE_FIND_ROOT_PATH /usr/${TOLVMM_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that need no DLL beside them (libstdc++, libgcc, winpthread, zlib): they run from any folder.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the Windows programs through Wine, in a prefix of the build folder's own.
set(TOLVMM_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
  env WINEPREFIX=${TOLVMM_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= wine)
