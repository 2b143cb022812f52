sht_add_test(tst_historymodel LIBS sht_historygrid TIMEOUT 60)

# The crash test kills this helper in the middle of an append.
add_executable(history_append_child history_append_child.cpp)
target_link_libraries(history_append_child PRIVATE sht_options sht_drawstore sht_testsupport)
sht_add_test(tst_drawstore LIBS sht_historygrid TIMEOUT 90)
add_dependencies(tst_drawstore history_append_child sht_makedrawstore)
target_compile_definitions(tst_drawstore PRIVATE
    SHT_APPEND_CHILD="$<TARGET_FILE:history_append_child>"
    SHT_MAKE_DRAW_STORE="$<TARGET_FILE:sht_makedrawstore>")
