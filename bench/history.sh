#!/usr/bin/env bash
# Draw store figures: loading a million draws into the grid against the sqlite3 shell running the
# sorted SELECT that lists them the same way, beside the bare libsqlite3 loop that steps the
# loader's own SELECT (the store's physical limit); the newest thousand alone;
# the grid's memory; appending a page of 10,000 draws against the shell inserting the same rows.
# Usage: bench/history.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/drawstore.sh"

build=${1:?usage: bench/history.sh BUILD_DIR}
bench="$build/bench/bench_history"
bare="$build/bench/bench_sqlite"
for tool in "$bench" "$bare"; do
    [[ -x $tool ]] || { echo "missing $tool (build the bench targets)" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "sqlite3 shell not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/kerudat.mdb"

rows=1000000
page=10000
first=$((100000000 + rows + 1))

make_series_store "$store" "$rows"

now_ms() { date +%s%3N; }
select='SELECT * FROM "表" ORDER BY "序号" DESC, "期号" DESC'


best=""
for _ in 1 2 3; do
    start=$(now_ms)
    sqlite3 "$store" "$select" >/dev/null
    took=$(($(now_ms) - start))
    if [[ -z $best || $took -lt $best ]]; then best=$took; fi
done
shell_load=$best

load_out=$("$bench" load "$store")
load_ms=$(awk '/^load_ms/ {print $2}' <<<"$load_out")
memory_kib=$(awk '/^memory_kib/ {print $2}' <<<"$load_out")
list_kib=$(awk '/^list_kib/ {print $2}' <<<"$load_out")
bare_load=$("$bare" "$store" | awk '/^load_ms/ {print $2}')
newest=1000
newest_ms=$("$bench" newest "$store" "$newest" | awk '/^newest_ms/ {print $2}')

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

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo "history: load of $rows rows: sqlite3 ${shell_load} ms, DrawStore::load into the grid ${load_ms} ms," \
     "ratio $(ratio "$load_ms" "$shell_load") (target <= 1.2); bare libsqlite3 loop ${bare_load} ms," \
     "ratio $(ratio "$load_ms" "$bare_load")"
echo "history: the newest $newest of $rows rows (loadNewest): ${newest_ms} ms," \
     "ratio $(ratio "$newest_ms" "$load_ms") to the whole load"
echo "history: grid memory $(mib "$memory_kib") MiB resident, draw list $(mib "$list_kib") MiB (target <= 24)"
echo "history: append of $page rows: sqlite3 ${shell_append} ms, DrawStore::append ${append_ms} ms," \
     "ratio $(ratio "$append_ms" "$shell_append") (target <= 1.2)"
