sht_add_test(tst_settings LIBS sht_app)
sht_add_test(tst_controller LIBS sht_app $<TARGET_OBJECTS:sht_pictures> TIMEOUT 120)
target_compile_definitions(tst_settings PRIVATE SHT_SHIPPED_INI="${CMAKE_BINARY_DIR}/app/suanhaotong.ini")
# Qt's own texts in Chinese on the real window and message boxes.
sht_add_test(tst_standardtexts LIBS sht_app $<TARGET_OBJECTS:sht_pictures> $<TARGET_OBJECTS:sht_translations>)
sht_add_test(tst_recordwindow LIBS sht_app $<TARGET_OBJECTS:sht_pictures> TIMEOUT 300)
