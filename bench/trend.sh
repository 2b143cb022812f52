#!/usr/bin/env bash
# Trend chart figures: a million draws, 120 a day, loaded into the grid, against the trend chart
# window opened on them with 全部 (on the offscreen platform), switching its range, painting one
# screen of rows, its 随机性检验 page brought to the front and switched, and the memory the open
# window adds.
# Usage: bench/trend.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/drawstore.sh"

build=${1:?usage: bench/trend.sh BUILD_DIR}
bench="$build/bench/bench_trend"
[[ -x $bench ]] || { echo "missing $bench (build the bench_trend target)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 shell not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/kerudat.mdb"
rows=1000000

make_daily_store "$store" "$rows"

mkdir -m 700 "$work/runtime"
out=$(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" QT_LOGGING_RULES="default.warning=false" \
      "$bench" "$store")
load_ms=$(awk '/^load_ms/ {print $2}' <<<"$out")
open_ms=$(awk '/^open_ms/ {print $2}' <<<"$out")
change_ms=$(awk '/^change_ms/ {print $2}' <<<"$out")
paint_ms=$(awk '/^paint_ms/ {print $2}' <<<"$out")
page_open_ms=$(awk '/^page_open_ms/ {print $2}' <<<"$out")
page_change_ms=$(awk '/^page_change_ms/ {print $2}' <<<"$out")
added_kib=$(awk '/^added_kib/ {print $2}' <<<"$out")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "trend window: $rows draws: the store loaded in ${load_ms} ms, opened with 全部 in ${open_ms} ms," \
     "ratio $(ratio "$open_ms" "$load_ms") (target <= 0.5)"
echo "trend range: 最近100期 to 全部 on the $rows draws ${change_ms} ms," \
     "ratio $(ratio "$change_ms" "$load_ms") (target <= 0.25); one screen of rows painted in ${paint_ms} ms"
echo "trend 随机性检验: the page brought to the front on 全部 of the $rows draws in ${page_open_ms} ms," \
     "ratio $(ratio "$page_open_ms" "$load_ms") (target <= 0.5); its range from 最近100期 to 全部 in" \
     "${page_change_ms} ms, ratio $(ratio "$page_change_ms" "$load_ms") (target <= 0.25)"
echo "trend memory: the open window on the $rows draws adds" \
     "$(awk -v k="$added_kib" 'BEGIN { printf "%.1f", k / 1024 }') MiB resident (target <= 16)"
