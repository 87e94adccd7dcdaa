# The public headers as C11 with every warning an error, whatever RYXQ7_WERROR says: a warning
# in them is one every C user would see.
add_executable(c_api ${CMAKE_CURRENT_SOURCE_DIR}/unit/c_api.c)
set_target_properties(c_api PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(c_api PRIVATE -Wall -Wextra -Wpedantic -Werror)
# The support library for its sanitizer-build objects only: the program includes nothing of it.
target_link_libraries(c_api PRIVATE ryxq7 ryxq7_test_support)
add_test(NAME CApi.HeadersCompileAsC11AndTheLibraryLinks COMMAND c_api)
set_tests_properties(CApi.HeadersCompileAsC11AndTheLibraryLinks PROPERTIES TIMEOUT 120)
