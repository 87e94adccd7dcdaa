# The dunvik demo end to end: shell-driven runs of the real executable under X, with a small
# X RECORD client that counts key events independently of the game. A Windows build runs its
# own end-to-end script under Wine (platform/windows/tests.cmake).
if(TARGET dunvik AND NOT WIN32)
    find_package(X11 REQUIRED)
    if(NOT X11_Xtst_FOUND)
        message(FATAL_ERROR "libXtst (X RECORD) is needed by the dunvik tests: run scripts/bootstrap.sh")
    endif()
    add_executable(ryx_key_record support/ryx_key_record.c)
    target_link_libraries(ryx_key_record PRIVATE X11::X11 X11::Xtst)
    ryxq7_warnings(ryx_key_record)

    foreach(case arguments no-display keys hold replay run-demo)
        add_test(NAME dunvik.${case}
                 COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/dunvik_e2e.sh ${case} $<TARGET_FILE:dunvik>
                         $<TARGET_FILE:ryx_key_record> ${PROJECT_SOURCE_DIR})
        set_tests_properties(dunvik.${case} PROPERTIES TIMEOUT 300 LABELS x11
                                                       RESOURCE_LOCK x11)
    endforeach()

    # Memcheck knows nothing of the sanitizers' shadow memory: never in the sanitizer build.
    add_test(NAME dunvik.valgrind
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/dunvik_e2e.sh valgrind $<TARGET_FILE:dunvik>
                     $<TARGET_FILE:ryx_key_record> ${PROJECT_SOURCE_DIR})
    set_tests_properties(dunvik.valgrind PROPERTIES TIMEOUT 900 LABELS "no-sanitizer;x11"
                                                 RESOURCE_LOCK x11)
endif()

# The game's own code in a GoogleTest, with the failing allocator.
if(TARGET dunvik)
    file(GLOB DUNVIK_GAME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.cpp)
    add_executable(test_dunvik_game unit/game_test.cpp ${PROJECT_SOURCE_DIR}/main.cpp
                   ${DUNVIK_GAME_SOURCES})
    set_source_files_properties(${PROJECT_SOURCE_DIR}/main.cpp PROPERTIES
                                COMPILE_DEFINITIONS main=dunvik_main)
    target_link_libraries(test_dunvik_game PRIVATE ryxq7_test_support GTest::gtest_main)
    ryxq7_test_needs(test_dunvik_game alloc wrap=ryx_key_hook)
    ryxq7_warnings(test_dunvik_game)
    gtest_discover_tests(test_dunvik_game DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endif()
