# Consumer builds: install the library into a scratch prefix, then take it with find_package,
# with pkg-config and with add_subdirectory, as the README tells users to. They build the
# library as users do, without sanitizers, so they run once, in the plain build.
if(RYXQ7_INSTALL AND NOT CMAKE_CROSSCOMPILING)
    set(RYXQ7_CONSUMERS_WORK ${CMAKE_CURRENT_BINARY_DIR}/consumers)
    set(RYXQ7_CONSUMERS_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/e2e/consumers.sh ${PROJECT_SOURCE_DIR}
        ${PROJECT_BINARY_DIR} ${RYXQ7_CONSUMERS_WORK})
    add_test(NAME Consumer.Install COMMAND ${RYXQ7_CONSUMERS_SCRIPT} install)
    set_tests_properties(Consumer.Install PROPERTIES FIXTURES_SETUP ryxq7_installed
                                                     LABELS no-sanitizer)
    foreach(way package pkg-config subdirectory)
        add_test(NAME Consumer.${way} COMMAND ${RYXQ7_CONSUMERS_SCRIPT} ${way})
        set_tests_properties(Consumer.${way} PROPERTIES LABELS no-sanitizer TIMEOUT 600
                             PASS_REGULAR_EXPRESSION "every program ran")
    endforeach()
    set_tests_properties(Consumer.package Consumer.pkg-config PROPERTIES
                         FIXTURES_REQUIRED ryxq7_installed)
endif()
