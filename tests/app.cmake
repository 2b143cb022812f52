sht_add_test(tst_settings LIBS sht_app)
sht_add_test(tst_controller LIBS sht_app $<TARGET_OBJECTS:sht_pictures> TIMEOUT 120)
# Qt's own texts in Chinese on the real window and message boxes.
sht_add_test(tst_standardtexts LIBS sht_app $<TARGET_OBJECTS:sht_pictures> $<TARGET_OBJECTS:sht_translations>)
