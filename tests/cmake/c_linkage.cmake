# Every symbol the library defines for others has C linkage: a C program links against all of
# them, and a mangled one would be a function only C++ callers could reach. Weak symbols are the
# inline C++ helpers of the units, which unoptimised builds emit; they are no part of the ABI.
# mingw-w64's stdio header defines printf and scanf as inline C++ functions, emitted into each
# object that calls them: the C library's, not ours.
set(RYXQ7_FOREIGN_SYMBOLS "^$")
if(WIN32)
    set(RYXQ7_FOREIGN_SYMBOLS "^_Z[0-9]+v?[fs]?n?(printf|scanf)")
endif()
add_test(NAME Library.EveryDefinedSymbolHasCLinkage
         COMMAND sh -c "\"$0\" -g --defined-only \"$1\" | awk -v foreign=\"$2\" \
                        '$2 ~ /^[TDBRC]$/ && $3 ~ /^_Z/ && $3 !~ foreign \
                        { print \"mangled: \" $3; bad = 1 } END { exit bad }'"
                 ${CMAKE_NM} $<TARGET_FILE:ryxq7> ${RYXQ7_FOREIGN_SYMBOLS})
set_tests_properties(Library.EveryDefinedSymbolHasCLinkage PROPERTIES LABELS no-sanitizer)
