# Fault, concurrency and endurance tests: the program under a hostile server, a damaged or
# contested draw database, and a long run of refresh cycles.
sht_add_test(tst_feedfaults LIBS sht_feed TIMEOUT 300)
