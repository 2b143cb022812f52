# Draw feed: page parser, downloader and the append step.
sht_add_test(tst_drawparser LIBS sht_feed TIMEOUT 30)
sht_add_test(tst_fetcher LIBS sht_feed TIMEOUT 60)
