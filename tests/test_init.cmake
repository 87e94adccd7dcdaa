# test_init opens many windows in one process and holds an X connection in between.
if(TARGET test_init AND NOT WIN32)
    find_package(X11 REQUIRED)
    target_link_libraries(test_init PRIVATE X11::X11)
endif()
