# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix).
# CRATEWISE_MINGW_PREFIX names the folder holding the cross-built libraries (scripts/windows/build-deps.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CW_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CW_MINGW_TRIPLET}-windres)

# Try-compile projects do not see the cache, so pass the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CRATEWISE_MINGW_PREFIX)
if(NOT CRATEWISE_MINGW_PREFIX AND DEFINED ENV{CRATEWISE_MINGW_PREFIX})
    set(CRATEWISE_MINGW_PREFIX $ENV{CRATEWISE_MINGW_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${CW_MINGW_TRIPLET} ${CRATEWISE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the cross-built libraries' .pc files, never the host's.
if(CRATEWISE_MINGW_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} ${CRATEWISE_MINGW_PREFIX}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Static C and C++ runtimes and winpthreads, so the program imports only system DLLs. Executables are of the
# console subsystem unless they ask for the GUI one (WIN32).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
