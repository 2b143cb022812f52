#!/usr/bin/env bash
# Plan record figures: a million draws, 120 a day, loaded into the grid, against the plan record
# built from the grid's draws, in the same run.
# Usage: bench/record.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/drawstore.sh"

build=${1:?usage: bench/record.sh BUILD_DIR}
bench="$build/bench/bench_record"
[[ -x $bench ]] || { echo "missing $bench (build the bench_record target)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 shell not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/kerudat.mdb"
rows=1000000

make_daily_store "$store" "$rows"

out=$("$bench" "$store")
load_ms=$(awk '/^load_ms/ {print $2}' <<<"$out")
record_ms=$(awk '/^record_ms/ {print $2}' <<<"$out")
core_ms=$(awk '/^record_core_ms/ {print $2}' <<<"$out")
judged=$(awk '/^judged/ {print $2}' <<<"$out")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "record: $rows draws ($judged judged issues a plan): loadHistoryGrid ${load_ms} ms," \
     "plan record ${record_ms} ms (of which the record itself ${core_ms} ms)," \
     "ratio $(ratio "$record_ms" "$load_ms") (target <= 1)"
