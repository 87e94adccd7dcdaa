# The Windows build's end-to-end runs: dunvik.exe and the input example under Wine, driven from
# this side with xdotool, as the Linux build's dunvik tests drive the native executable. Each runs
# alone: a Wine program started without a display leaves the programs started beside it without
# one too, and the key and mouse runs need the keyboard focus to stay where they put it.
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
endif()
