# The docs against the tree: every relative link of every Markdown file resolves,
# docs/reference.md has a row for each public function, the library's message for each error
# number and each public global's size and first value, and the map of docs/developing.md names
# every folder. Then the checker itself, on small trees holding one fault each: it must fail and name
# the fault, or a passing check above proves nothing. The source tree is the same in every
# build, so these run once, in the plain one.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND NOT CMAKE_CROSSCOMPILING)
    set(RYXQ7_CHECK_DOCS ${PROJECT_SOURCE_DIR}/tools/check_docs.py)
    add_test(NAME Docs.LinksResolve
             COMMAND ${Python3_EXECUTABLE} ${RYXQ7_CHECK_DOCS} links ${PROJECT_SOURCE_DIR})
    add_test(NAME Docs.ReferenceMatchesTheHeader
             COMMAND ${Python3_EXECUTABLE} ${RYXQ7_CHECK_DOCS} reference ${PROJECT_SOURCE_DIR})
    add_test(NAME Docs.TreeMapNamesEveryFolder
             COMMAND ${Python3_EXECUTABLE} ${RYXQ7_CHECK_DOCS} tree ${PROJECT_SOURCE_DIR})
    add_test(NAME Docs.CheckerCatchesEachFault
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/e2e/check_docs_faults.py
                     ${RYXQ7_CHECK_DOCS} all)
    set_tests_properties(Docs.LinksResolve Docs.ReferenceMatchesTheHeader
                         Docs.TreeMapNamesEveryFolder Docs.CheckerCatchesEachFault
                         PROPERTIES LABELS no-sanitizer TIMEOUT 60)
elseif(NOT Python3_FOUND)
    message(STATUS "python3 not found: the docs checks are left out")
endif()
