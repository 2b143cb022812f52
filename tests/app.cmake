sht_add_test(tst_settings LIBS sht_app)
sht_add_test(tst_controller LIBS sht_app $<TARGET_OBJECTS:sht_pictures> TIMEOUT 120)
sht_add_test(tst_recordwindow LIBS sht_app $<TARGET_OBJECTS:sht_pictures> TIMEOUT 300)
