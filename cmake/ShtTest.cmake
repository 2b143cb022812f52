# sht_add_test(name [LIBS libs...] [TIMEOUT seconds])
# One executable per subject, run by CTest on the offscreen platform within TIMEOUT seconds (120 unless
# given). Each has a settings folder of its own in the build tree: no test reads or writes the user's
# own settings. Each links the core part of the test support; LIBS names the other parts it uses
# (tests/support/CMakeLists.txt).
function(sht_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Test sht_options sht_testsupport_core ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.config;${SHT_TEST_ENV}"
        TIMEOUT ${T_TIMEOUT})
endfunction()
