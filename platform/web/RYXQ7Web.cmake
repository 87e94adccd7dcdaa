# The web build: the library and its programs compiled by Emscripten for WebGL 2, each program a
# page: NAME.html (written from shell.html), NAME.js, NAME.wasm and NAME.data (the files packed
# with --preload-file). The shell page and the post-js sit beside this file, in the source tree
# (platform/web/) and in the web kit (lib/cmake/RYXQ7/), where the installed RYXQ7Config.cmake
# includes it: a project of one's own uses it after find_package(RYXQ7) under emcmake.
set(RYXQ7_WEB_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})

set(RYXQ7_WEB_DIR "" CACHE PATH "Where the web pages go (empty: beside each program's build)")

# Emscripten's GLFW 3 port stands in for the system's GLFW: the same target name, so the library
# links it as it links GLFW on the desktop. Imported, as a found GLFW is: the installed
# package names it and brings it back through this file.
if(NOT TARGET glfw)
    add_library(glfw INTERFACE IMPORTED GLOBAL)
    target_link_options(glfw INTERFACE
        -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
        # ryx_loop yields to the browser after each frame and picks up where it was
        # (docs/platforms.md). No caller hook ever yields, so calls through pointers need no
        # instrumenting.
        -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1
        # main returning ends the program as on the desktop, and the page hears of it (onExit).
        -sEXIT_RUNTIME=1 "SHELL:--post-js ${RYXQ7_WEB_SUPPORT_DIR}/main_returns.js"
        # A full-window image is 8 MB, a program may make many.
        -sALLOW_MEMORY_GROWTH=1)
    set_property(TARGET glfw APPEND PROPERTY INTERFACE_LINK_DEPENDS
                 ${RYXQ7_WEB_SUPPORT_DIR}/main_returns.js)
endif()

# ryxq7_web_page(TARGET TITLE ARGUMENTS [PRELOAD host_dir@page_dir])
# TARGET's output becomes the page TARGET's OUTPUT_NAME, in RYXQ7_WEB_DIR or else where the
# target would have been built; ARGUMENTS is what main gets after argv[0] unless the address
# says otherwise (?args=...).
function(ryxq7_web_page target title arguments)
    cmake_parse_arguments(PAGE "" "PRELOAD" "" ${ARGN})
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    set(dir ${RYXQ7_WEB_DIR})
    if(NOT dir)
        get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    endif()
    if(NOT dir)
        set(dir ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${dir})
    if(PAGE_PRELOAD)
        string(REPLACE "@" ";" preload_parts "${PAGE_PRELOAD}")
        list(GET preload_parts 0 preload_dir)
        file(GLOB_RECURSE preload_files CONFIGURE_DEPENDS ${preload_dir}/*)
        target_link_options(${target} PRIVATE "SHELL:--preload-file ${PAGE_PRELOAD}"
                            "SHELL:--exclude-file *.py")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${preload_files})
    endif()
    set(RYXQ7_PAGE_SCRIPT ${name}.js)
    set(RYXQ7_PAGE_TITLE ${title})
    set(RYXQ7_PAGE_ARGUMENTS ${arguments})
    # The shell page beside this file, found from the function itself: called from a project
    # that took the library by add_subdirectory, RYXQ7_WEB_SUPPORT_DIR is the subproject's
    # variable and empty here.
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/shell.html ${dir}/${name}.html @ONLY)
endfunction()
