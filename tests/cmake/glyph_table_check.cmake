# cmake -DSCENE=... -DRUNNER=... -DFONTS=... -DGOLDEN=... -P glyph_table_check.cmake
# Runs the scene's glyph table (through RUNNER, Wine's script, when cross-built) and compares it
cmake_minimum_required(VERSION 3.20)
# with GOLDEN line by line, naming each line that differs. Wine's carriage returns are dropped.
execute_process(COMMAND ${RUNNER} ${SCENE} --glyphs ${FONTS} OUTPUT_VARIABLE table
                RESULT_VARIABLE status)
string(REPLACE "\r" "" table "${table}")
file(READ ${GOLDEN} golden)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "scene --glyphs exited with ${status}:\n${table}")
endif()
if(NOT table STREQUAL golden)
    string(REPLACE "\n" ";" got "${table}")
    string(REPLACE "\n" ";" want "${golden}")
    foreach(line ${want})
        if(NOT line IN_LIST got)
            message(STATUS "Linux's line missing here: ${line}")
        endif()
    endforeach()
    message(FATAL_ERROR "the glyph table differs from ${GOLDEN}")
endif()
message(STATUS "glyph table: the same as Linux's")
