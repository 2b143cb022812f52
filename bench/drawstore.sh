# Draw stores for the benchmarks, made with the sqlite3 shell; sourced by the bench scripts.

# The table and index as the program ships them.
draw_table_sql='CREATE TABLE "表" ("序号" INTEGER, "期号" INTEGER, "开奖号码" TEXT);
CREATE UNIQUE INDEX "表_期号" ON "表" ("期号");'

# make_series_store FILE ROWS: draws 1..ROWS stored in order, issue 100000000 + n, digits its
# last five.
make_series_store() {
    sqlite3 "$1" <<SQL
$draw_table_sql
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)
INSERT INTO "表" SELECT i, 100000000 + i, printf('%05d', (100000000 + i) % 100000) FROM n;
SQL
}

# make_daily_store FILE ROWS: draws of real issues yymmddNNN from 1 January 2014, 120 a day,
# 序号 rising with the issue from 1; random digits.
make_daily_store() {
    sqlite3 "$1" <<SQL
$draw_table_sql
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $2 - 1)
INSERT INTO "表" SELECT i + 1,
    CAST(substr(strftime('%Y%m%d', '2014-01-01', '+' || (i / 120) || ' days'), 3) AS INTEGER) * 1000 + i % 120 + 1,
    printf('%05d', abs(random()) % 100000) FROM n;
SQL
}
