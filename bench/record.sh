#!/usr/bin/env bash
# Plan record figures: a million draws, 120 a day, loaded into the grid, against the plan record
# built from the grid's draws, in the same run; the record with its figures beside chance against
# the record alone; and the record window opened on those draws with its chart against the same
# window without it (on the offscreen platform).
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

# The window on the offscreen platform, with a runtime folder of its own; the platform's notes on
# what it cannot do (raise a window, size hints) are left out of the figures.
mkdir -m 700 "$work/runtime"
out=$(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" QT_LOGGING_RULES="default.warning=false" \
      "$bench" "$store")
load_ms=$(awk '/^load_ms/ {print $2}' <<<"$out")
record_ms=$(awk '/^record_ms/ {print $2}' <<<"$out")
core_ms=$(awk '/^record_core_ms/ {print $2}' <<<"$out")
figures_ms=$(awk '/^figures_ms/ {print $2}' <<<"$out")
judged=$(awk '/^judged/ {print $2}' <<<"$out")
chart_ms=$(awk '/^window_chart_ms/ {print $2}' <<<"$out")
nochart_ms=$(awk '/^window_nochart_ms/ {print $2}' <<<"$out")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "record: $rows draws ($judged judged issues a plan): the store loaded in ${load_ms} ms," \
     "plan record ${record_ms} ms (of which the record itself ${core_ms} ms)," \
     "ratio $(ratio "$record_ms" "$load_ms") (target <= 1)"
echo "record figures: the record of the $rows draws ${core_ms} ms, its figures beside chance (verdicts," \
     "losing runs, staking, band) ${figures_ms} ms more," \
     "ratio $(awk -v a="$core_ms" -v b="$figures_ms" 'BEGIN { printf "%.3f", (a > 0 ? (a + b) / a : 0) }') (target <= 1.1)"
echo "record window: opened on the $rows draws in ${chart_ms} ms with the chart, ${nochart_ms} ms without it," \
     "ratio $(ratio "$chart_ms" "$nochart_ms") (target <= 1.2)"
