# The Windows build's end-to-end runs: dunvik.exe and the input example under Wine, driven from
# this side with xdotool, as the Linux build's dunvik tests drive the native executable. Each runs
# alone: a Wine program started without a display leaves the programs started beside it without
# one too, and the key and mouse runs need the keyboard focus to stay where they put it. Then the
# content scale at a changed display DPI, in a Wine prefix (and so a Wine server) of its own.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " RYXQ7_RUNNER)
    if(TARGET dunvik)
        foreach(case arguments no-display keys)
            add_test(NAME dunvik.${case}
                     COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/dunvik_e2e.sh ${case}
                             $<TARGET_FILE:dunvik> none ${PROJECT_SOURCE_DIR})
            set_tests_properties(dunvik.${case} PROPERTIES TIMEOUT 300 RUN_SERIAL ON
                                 ENVIRONMENT "DUNVIK_RUNNER=${RYXQ7_RUNNER}")
        endforeach()
    endif()
    if(TARGET example_input)
        add_test(NAME Examples.input.MouseUnderWine
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows_mouse.sh
                         $<TARGET_FILE:example_input> ${CMAKE_CROSSCOMPILING_EMULATOR})
        set_tests_properties(Examples.input.MouseUnderWine PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
        # Files dropped, window state, focus and the clipboard, under a window manager the
        # script starts (jwm) and with a helper it builds for this machine (x11_tool.cpp).
        add_test(NAME Examples.input.DeskUnderWine
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows_desk.sh
                         $<TARGET_FILE:example_input> ${CMAKE_CROSSCOMPILING_EMULATOR})
        set_tests_properties(Examples.input.DeskUnderWine PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
    endif()
    # The content scale at 192 DPI, set in the registry of a Wine prefix of its own: GLFW's
    # Windows build reads it as Windows gives it, and RYX_SCALE_TO_MONITOR doubles the window.
    if(TARGET test_content_scale)
        add_test(NAME ContentScale.LogPixels192
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/content_scale.sh 192
                         ${PROJECT_BINARY_DIR}/wine-dpi192 $<TARGET_FILE:test_content_scale>)
        set_tests_properties(ContentScale.LogPixels192 PROPERTIES TIMEOUT 300
                             ENVIRONMENT RYX_TEST_CONTENT_SCALE=2)
    endif()
endif()
