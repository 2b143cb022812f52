sht_add_test(tst_historymodel LIBS sht_history TIMEOUT 60)
