-- Draws whose numbers are as wide as the history grid ever shows them: nine-digit issue numbers,
-- serials of up to seven digits, negative ones (as an import leaves them) among them, and enough
-- rows for the grid's vertical scroll bar. Added to an empty store of the shipped layout:
--   sqlite3 kerudat.mdb < wide-draws.sql
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO "表" ("序号", "期号", "开奖号码")
SELECT i * 3, 261213000 + i, printf('%05d', (i * 7919) % 100000) FROM n;
INSERT INTO "表" ("序号", "期号", "开奖号码") VALUES
    (9999999, 888888888, '88888'),
    (1234567, 999999999, '99999'),
    (0, 161017001, '00000'),
    (-5, 160725120, '57924'),
    (-1234567, 100000000, '30861'),
    (-8888888, 444444444, '44444');
