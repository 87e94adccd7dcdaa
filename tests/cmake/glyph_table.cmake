# The glyph table (platform/web/scene.c --glyphs: code points drawn alone in four fonts of
# Debian's packages, a hash of each one's coverage) against the one Linux gave, committed in
# tests/data/glyph_table.txt: Linux checks that it still gives it, Windows (under Wine) that its
# FreeType, built from Debian's source package, draws the same bytes. The page compares its own
# table with the desktop's (platform/web/tests/run.cjs). After a deliberate change of rendering,
# write the file again: `scene --glyphs /usr/share/fonts > tests/data/glyph_table.txt`.
if(TARGET web_scene)
    add_test(NAME Text.GlyphTableMatchesLinux
             COMMAND ${CMAKE_COMMAND} -DSCENE=$<TARGET_FILE:web_scene>
                     "-DRUNNER=${CMAKE_CROSSCOMPILING_EMULATOR}" -DFONTS=/usr/share/fonts
                     -DGOLDEN=${PROJECT_SOURCE_DIR}/tests/data/glyph_table.txt
                     -P ${CMAKE_CURRENT_LIST_DIR}/glyph_table_check.cmake)
    set_tests_properties(Text.GlyphTableMatchesLinux PROPERTIES TIMEOUT 300)
endif()
