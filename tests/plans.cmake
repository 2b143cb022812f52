sht_add_test(tst_plans LIBS sht_plans)
sht_add_test(tst_planrecord LIBS sht_plans)
