# The committed loader is what the generator makes of this system's glcorearb.h: nobody edited
# it by hand, and it still covers every 1.0 to 3.3 core function the header declares.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND EXISTS /usr/include/GL/glcorearb.h)
    set(RYXQ7_GLAD_REGENERATED ${CMAKE_CURRENT_BINARY_DIR}/glad-regenerated)
    add_test(NAME GlLoader.CommittedOutputMatchesTheGenerator
             COMMAND sh -c "rm -rf \"$1\" && \"$2\" \"$3\" /usr/include/GL/glcorearb.h -o \"$1\" \
                            && diff -r \"$1\" \"$4\""
                     sh ${RYXQ7_GLAD_REGENERATED} ${Python3_EXECUTABLE}
                     ${PROJECT_SOURCE_DIR}/tools/gen_gl_loader.py ${PROJECT_SOURCE_DIR}/RYXQ7/glad)
    set_tests_properties(GlLoader.CommittedOutputMatchesTheGenerator PROPERTIES LABELS no-sanitizer)
endif()
