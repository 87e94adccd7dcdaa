# Every symbol the library defines for others has C linkage: a C program links against all of
# them, and a mangled one would be a function only C++ callers could reach. Weak symbols are the
# inline C++ helpers of the units, which unoptimised builds emit; they are no part of the ABI.
add_test(NAME Library.EveryDefinedSymbolHasCLinkage
         COMMAND sh -c "nm -g --defined-only \"$1\" | awk '$2 ~ /^[TDBRC]$/ && $3 ~ /^_Z/ \
                        { print \"mangled: \" $3; bad = 1 } END { exit bad }'"
                 sh $<TARGET_FILE:ryxq7>)
set_tests_properties(Library.EveryDefinedSymbolHasCLinkage PROPERTIES LABELS no-sanitizer)
