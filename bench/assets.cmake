# bench_assets: the XPMQ7 loader against a plain fread of the same file, ryx_getline against
# getline(3), and ryx_fnv_hash. Guarded, since a bench/CMakeLists.txt that makes one executable
# per bench/*.cpp has already made it; it has its own main either way.
if(NOT TARGET bench_assets)
    add_executable(bench_assets ${CMAKE_CURRENT_LIST_DIR}/bench_assets.cpp)
    target_link_libraries(bench_assets PRIVATE ryxq7_internal benchmark::benchmark)
    set_target_properties(bench_assets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    ryxq7_warnings(bench_assets)
endif()
