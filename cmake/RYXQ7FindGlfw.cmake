# GLFW 3.3 or later as the target `glfw`, found the way that works on every system first: the
# CMake package GLFW's own install writes (Linux packages, Homebrew, a Windows build from source).
# pkg-config is the fallback for an install that has only glfw3.pc. Used by the library's build
# and, installed beside RYXQ7Config.cmake, by its consumers, so both find the same GLFW.
# Leaves the caller to say what it means when there is no target `glfw` afterwards.

# A package that brings its GLFW (the Windows zip: lib/cmake/glfw3 beside lib/cmake/RYXQ7) is
# taken first and as it is: a toolchain file that re-roots every search under its sysroot would
# otherwise never look there.
if(NOT TARGET glfw AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/../glfw3/glfw3Config.cmake")
    find_package(glfw3 3.3 CONFIG QUIET PATHS "${CMAKE_CURRENT_LIST_DIR}/../glfw3"
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()
if(NOT TARGET glfw)
    find_package(glfw3 3.3 CONFIG QUIET)
endif()
# pkg-config answers for the machine that runs it: when cross-compiling that is the build
# machine, whose GLFW a program for another system cannot link.
if(NOT TARGET glfw AND NOT CMAKE_CROSSCOMPILING)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(RYXQ7_GLFW3 QUIET IMPORTED_TARGET GLOBAL glfw3>=3.3)
    endif()
    if(TARGET PkgConfig::RYXQ7_GLFW3)
        add_library(glfw INTERFACE IMPORTED GLOBAL)
        target_link_libraries(glfw INTERFACE PkgConfig::RYXQ7_GLFW3)
    endif()
endif()
