# Cross-compiling for 32-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-i686). 32-bit, because the maker's libraries are. Used for Qt
# itself and for the program (scripts/windows-build), and for the Qt-free
# layer alone (scripts/windows-check). Use with -DKX_BUILD_TESTS=OFF.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KX_MINGW_PREFIX i686-w64-mingw32)
# The posix thread flavour, for a complete <thread> and <chrono>.
set(CMAKE_C_COMPILER ${KX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KX_MINGW_PREFIX})
# A Qt built for this target outside the compiler's tree: -DKX_WIN_QT=PREFIX.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KX_WIN_QT)
if(KX_WIN_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH "${KX_WIN_QT}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime linked in, so that the programs, DLLs and plugins (Qt's are
# modules) need no DLLs of the compiler's beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets a Linux host run the test programs under Wine, if asked to.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
