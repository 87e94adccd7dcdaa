# The examples are run as users run them: each ends by itself after 30 frames and must exit
# with 0. Each one checks ryx_errno after its loop, so any library call that failed on the way
# fails the test, and in the sanitizer build so does any leak or overflow.
if(TARGET example_plasma)
    foreach(example plasma sprites input draw text)
        # As for the tests: the system libraries stay mapped, so a leak report can name them.
        if(RYXQ7_SANITIZE)
            target_link_libraries(example_${example} PRIVATE ryxq7_test_support)
        endif()
        add_test(NAME Examples.${example}.Runs30Frames COMMAND example_${example} --frames 30)
        set_tests_properties(Examples.${example}.Runs30Frames PROPERTIES TIMEOUT 300)
    endforeach()
    # The picture of the drawing calls the docs show comes from this command.
    add_test(NAME Examples.draw.SavesItsGallery
             COMMAND example_draw --frames 1 --save ${CMAKE_CURRENT_BINARY_DIR}/drawing.png)
    set_tests_properties(Examples.draw.SavesItsGallery PROPERTIES TIMEOUT 300)

    # The command the README gives users, with the installed suppression file: any memcheck
    # error, or a block lost from our code or the example's, fails the run. A few frames are
    # enough to pass every path once; llvmpipe under memcheck is slow.
    find_program(RYXQ7_VALGRIND valgrind)
    if(RYXQ7_VALGRIND AND NOT RYXQ7_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
        add_test(NAME Examples.sprites.ValgrindClean
                 COMMAND ${RYXQ7_VALGRIND} --error-exitcode=99 --leak-check=full
                         --suppressions=${PROJECT_SOURCE_DIR}/share/valgrind.supp
                         $<TARGET_FILE:example_sprites> --frames 3)
        set_tests_properties(Examples.sprites.ValgrindClean PROPERTIES
                             LABELS no-sanitizer TIMEOUT 900)
    elseif(NOT RYXQ7_VALGRIND)
        message(STATUS "valgrind not found: the memcheck run of the examples is left out")
    endif()
endif()
