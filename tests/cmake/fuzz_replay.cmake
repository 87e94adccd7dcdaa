# The fuzz targets' committed inputs (the seed corpus and every crash input ever found) replayed
# through a plain main, built with the ordinary compiler, so both test builds re-check them
# without clang or libFuzzer.
foreach(target xpmq7 png record font wav ogg)
    add_executable(replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/${target}/fuzz_${target}.cpp
                   ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(replay_${target} PRIVATE ryxq7_test_support)
    ryxq7_warnings(replay_${target})
    add_test(NAME FuzzReplay.${target}
             COMMAND replay_${target} ${PROJECT_SOURCE_DIR}/fuzz/${target}/corpus
                     ${PROJECT_SOURCE_DIR}/fuzz/${target}/regressions)
endforeach()
