# Whole frames: the library against a hand-written GL program drawing the same scenes.
# `make bench-frames` runs both (scripts/bench_frames.py).
add_executable(frames ${CMAKE_CURRENT_LIST_DIR}/frames.cpp)
target_link_libraries(frames PRIVATE ryxq7_internal)
ryxq7_warnings(frames)

# The floor links GLFW and the project's GL loader, nothing of the library.
add_executable(frames_raw ${CMAKE_CURRENT_LIST_DIR}/frames_raw.cpp
               ${PROJECT_SOURCE_DIR}/RYXQ7/glad/src/glad.c)
target_include_directories(frames_raw PRIVATE ${PROJECT_SOURCE_DIR}/RYXQ7/glad/include)
target_compile_features(frames_raw PRIVATE cxx_std_17)
target_link_libraries(frames_raw PRIVATE glfw ${CMAKE_DL_LIBS})
ryxq7_warnings(frames_raw)
# Beside the other benchmarks, so `make bench` leaves every executable in build/bench.
set_target_properties(frames frames_raw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
