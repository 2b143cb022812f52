#!/usr/bin/env bash
# Draw store figures: loading a million draws against the sqlite3 shell reading them, the grid's
# memory, and appending a page of 10,000 draws against the shell inserting the same rows.
# Usage: bench/history.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: bench/history.sh BUILD_DIR}
bench="$build/bench/bench_history"
[[ -x $bench ]] || { echo "missing $bench (build the bench_history target)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 shell not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/kerudat.mdb"

rows=1000000
page=10000
first=$((100000000 + rows + 1))

sqlite3 "$store" <<SQL
CREATE TABLE "表" ("序号" INTEGER, "期号" INTEGER, "开奖号码" TEXT);
CREATE UNIQUE INDEX "表_期号" ON "表" ("期号");
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO "表" SELECT i, 100000000 + i, printf('%05d', (100000000 + i) % 100000) FROM n;
SQL

now_ms() { date +%s%3N; }

best=""
for _ in 1 2 3; do
    start=$(now_ms)
    sqlite3 "$store" 'SELECT * FROM "表" ORDER BY "序号" DESC' >/dev/null
    took=$(($(now_ms) - start))
    if [[ -z $best || $took -lt $best ]]; then best=$took; fi
done
shell_load=$best

load_out=$("$bench" load "$store")
load_ms=$(awk '/^load_ms/ {print $2}' <<<"$load_out")
memory_kib=$(awk '/^memory_kib/ {print $2}' <<<"$load_out")

cp "$store" "$work/ours.mdb"
cp "$store" "$work/shell.mdb"
append_ms=$("$bench" append "$work/ours.mdb" "$first" "$page" | awk '/^append_ms/ {print $2}')
awk -v first="$first" -v n="$page" 'BEGIN {
    print "BEGIN;"
    for (i = 0; i < n; i++)
        printf "INSERT INTO \"表\" VALUES (%d, %d, '\''%05d'\'');\n", first + i, first + i, (first + i) % 100000
    print "COMMIT;"
}' >"$work/page.sql"
start=$(now_ms)
sqlite3 "$work/shell.mdb" <"$work/page.sql"
shell_append=$(($(now_ms) - start))

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "history: load of $rows rows: sqlite3 ${shell_load} ms, loadHistoryGrid ${load_ms} ms," \
     "ratio $(ratio "$load_ms" "$shell_load") (target <= 1.5)"
echo "history: grid memory $((memory_kib / 1024)) MiB (target <= 64)"
echo "history: append of $page rows: sqlite3 ${shell_append} ms, appendDraws ${append_ms} ms," \
     "ratio $(ratio "$append_ms" "$shell_append") (target <= 2)"
