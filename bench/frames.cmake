# Whole frames: the library against hand-written GL programs drawing the same scenes.
# `make bench-frames` runs all three (bench_frames.py).
add_executable(frames ${CMAKE_CURRENT_LIST_DIR}/frames.cpp)
target_link_libraries(frames PRIVATE ryxq7_internal)
ryxq7_warnings(frames)

# The hand-written programs link GLFW and the project's GL loader, nothing of the library:
# frames_raw does the library's work by hand, frames_floor only what the picture needs.
foreach(program frames_raw frames_floor)
    add_executable(${program} ${CMAKE_CURRENT_LIST_DIR}/frames_raw.cpp
                   ${PROJECT_SOURCE_DIR}/RYXQ7/glad/src/glad.c)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/RYXQ7/glad/include)
    target_compile_features(${program} PRIVATE cxx_std_17)
    target_link_libraries(${program} PRIVATE glfw ${CMAKE_DL_LIBS})
    ryxq7_warnings(${program})
endforeach()
target_compile_definitions(frames_floor PRIVATE RYX_FRAMES_FLOOR=1)
# Beside the other benchmarks, so `make bench` leaves every executable in build/bench.
set_target_properties(frames frames_raw frames_floor PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
