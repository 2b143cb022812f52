sht_add_test(tst_mainwindow LIBS sht_ui $<TARGET_OBJECTS:sht_pictures>)
sht_add_test(tst_helpactions LIBS sht_ui)
