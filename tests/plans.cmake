sht_add_test(tst_plans LIBS sht_plans)
