# Fault, concurrency and endurance tests: the program under a hostile server, a damaged or
# contested draw database, and a long run of refresh cycles.
sht_add_test(tst_feedfaults LIBS sht_feed TIMEOUT 300)

# Two of these refresh one file at once; history_append_child (history.cmake) is the append that
# runs out of disk.
add_executable(robust_refresher robust_refresher.cpp)
target_link_libraries(robust_refresher PRIVATE sht_options sht_feed sht_historygrid sht_testsupport)
sht_add_test(tst_storefaults LIBS sht_historygrid TIMEOUT 300)
add_dependencies(tst_storefaults history_append_child robust_refresher)
target_compile_definitions(tst_storefaults PRIVATE
    SHT_APPEND_CHILD="$<TARGET_FILE:history_append_child>"
    SHT_REFRESHER="$<TARGET_FILE:robust_refresher>")

# The endurance run: scripts/soak runs it with 1000 cycles; here a shorter run keeps make test
# within its time. It runs under the sanitizers too, where the memory figure is printed only.
add_executable(sht_soak soak.cpp)
target_link_libraries(sht_soak PRIVATE sht_options sht_testsupport sht_app $<TARGET_OBJECTS:sht_pictures>)
add_test(NAME soak_short COMMAND sht_soak 200)
set_tests_properties(soak_short PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${SHT_TEST_ENV}" TIMEOUT 300)
