# The typing test puts characters off the layout on spare keys through Xlib.
if(TARGET test_keys)
    find_package(X11 REQUIRED)
    target_link_libraries(test_keys PRIVATE X11::X11)
endif()
