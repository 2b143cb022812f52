# The draw-chart simulator of make demo, read by the real page parser.
sht_add_test(tst_drawsim LIBS sht_drawsimulator sht_feed TIMEOUT 60)
