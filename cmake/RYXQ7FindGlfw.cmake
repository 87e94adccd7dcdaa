# GLFW 3.3 or later as the target `glfw`, found the way that works on every system first: the
# CMake package GLFW's own install writes (Linux packages, Homebrew, a Windows build from source).
# pkg-config is the fallback for an install that has only glfw3.pc. Used by the library's build
# and, installed beside RYXQ7Config.cmake, by its consumers, so both find the same GLFW.
# Leaves the caller to say what it means when there is no target `glfw` afterwards.
if(NOT TARGET glfw)
    find_package(glfw3 3.3 CONFIG QUIET)
endif()
if(NOT TARGET glfw)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(RYXQ7_GLFW3 QUIET IMPORTED_TARGET GLOBAL glfw3>=3.3)
    endif()
    if(TARGET PkgConfig::RYXQ7_GLFW3)
        add_library(glfw INTERFACE IMPORTED GLOBAL)
        target_link_libraries(glfw INTERFACE PkgConfig::RYXQ7_GLFW3)
    endif()
endif()
