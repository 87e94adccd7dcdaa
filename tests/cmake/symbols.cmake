# The public symbols the built library defines are those tests/data/public_symbols.txt lists: a
# function of the public headers lost, renamed or gained shows here before a user's link fails.
# After a deliberate change to the API, rewrite the list (docs/developing.md says how) and let
# the diff show it. The web build runs the same check with Emscripten's nm (make test-web).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
    add_test(NAME Library.PublicSymbolsAreTheListedOnes
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_symbols.py
                     ${CMAKE_NM} $<TARGET_FILE:ryxq7> ${PROJECT_SOURCE_DIR}/tests/data/public_symbols.txt
                     ${PROJECT_SOURCE_DIR}/RYXQ7/include/RYXQ7/RYXQ7.h
                     ${PROJECT_SOURCE_DIR}/RYXQ7/include/RYXQ7/RYXQ7_Input.h
                     ${PROJECT_SOURCE_DIR}/RYXQ7/include/RYXQ7/RYXQ7_Sound.h)
    set_tests_properties(Library.PublicSymbolsAreTheListedOnes PROPERTIES LABELS no-sanitizer)
endif()
# The library's units call one another one way only: no unit reaches, through others, back to a
# unit that called it (the input road in particular runs from the callbacks through the input
# door to the hooks). Then the check itself on a listing with the door calling back into the
# keyboard's unit: it must name that circle.
if(Python3_FOUND)
    add_test(NAME Library.UnitsCallNoCircle
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_calls.py
                     ${CMAKE_NM} $<TARGET_FILE:ryxq7>)
    add_test(NAME Library.CallCheckNamesACircle
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_calls.py
                     --listing ${PROJECT_SOURCE_DIR}/tests/data/calls_circle.txt)
    set_tests_properties(Library.CallCheckNamesACircle PROPERTIES PASS_REGULAR_EXPRESSION
        "units that call one another in a circle: ryx_input -> ryx_keys -> ryx_input")
    set_tests_properties(Library.UnitsCallNoCircle Library.CallCheckNamesACircle
                         PROPERTIES LABELS no-sanitizer)
endif()
