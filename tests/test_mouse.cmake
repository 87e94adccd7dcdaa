# The mouse tests inspect the real window through Xlib, and the cursor it shows through XFixes.
if(TARGET test_mouse)
    find_package(X11 REQUIRED)
    target_link_libraries(test_mouse PRIVATE X11::X11 X11::Xfixes)
endif()
