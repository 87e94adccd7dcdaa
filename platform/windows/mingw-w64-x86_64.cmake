# Cross-compiles for 64-bit Windows with Debian's mingw-w64 toolchain:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=platform/windows/mingw-w64-x86_64.cmake
# The Windows zip carries a copy as lib/cmake/RYXQ7/mingw-w64-x86_64.cmake for its users.
# Executables link the C and C++ runtimes statically, so a copied .exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RYXQ7_MINGW_TRIPLET x86_64-w64-mingw32)
# The POSIX thread model: with Debian's default (Win32 threads) the C++ library has no
# std::mutex, which GoogleTest and many users' programs need. Its pthread library goes into
# each executable with the rest of the runtime.
set(CMAKE_C_COMPILER ${RYXQ7_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RYXQ7_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RYXQ7_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${RYXQ7_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${RYXQ7_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")
set(CMAKE_NM ${RYXQ7_MINGW_TRIPLET}-nm CACHE FILEPATH "")

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Headers, libraries and packages of the target only from the toolchain's sysroot and the
# prefixes the build names (CMAKE_PREFIX_PATH), never this Linux system's: a Linux glfw3 package
# found by mistake would fail only at link time. Programs run on this machine come from its PATH.
# The copy in the Windows zip (lib/cmake/RYXQ7) adds the unpacked zip to both: with it, a
# project's find_package(RYXQ7) needs nothing more than this file.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/RYXQ7Config.cmake)
    get_filename_component(RYXQ7_ZIP_ROOT ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
    list(APPEND CMAKE_PREFIX_PATH ${RYXQ7_ZIP_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${RYXQ7_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
