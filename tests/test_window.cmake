# The window tests read the real window's attributes and properties through Xlib.
if(TARGET test_window)
    find_package(X11 REQUIRED)
    target_link_libraries(test_window PRIVATE X11::X11)
    # Full screen must keep the swap interval: the library's calls to set it are seen through
    # --wrap.
    target_link_options(test_window PRIVATE -Wl,--wrap=glfwSwapInterval)
endif()
