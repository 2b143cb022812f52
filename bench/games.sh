#!/usr/bin/env bash
# The two games side by side: 8,000 draws of each, 时时彩 120 a day and 福彩3D one a day from 2004;
# the record and the trend windows opened on each game's draws, the start-up with each store, and
# the switch from each game to the other (on the offscreen platform, the network and the desktop
# faked as in the window tests).
# Usage: bench/games.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/drawstore.sh"

build=${1:?usage: bench/games.sh BUILD_DIR}
bench="$build/bench/bench_games"
[[ -x $bench ]] || { echo "missing $bench (build the bench_games target)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 shell not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=8000

make_daily_store "$work/kerudat.mdb" "$rows"
# yyyyNNN from 2004001, 358 draws a year, 序号 rising with the issue; random three digits.
sqlite3 "$work/fc3d.mdb" <<SQL
$draw_table_sql
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $rows - 1)
INSERT INTO "表" SELECT i + 1, (2004 + i / 358) * 1000 + i % 358 + 1, printf('%03d', abs(random()) % 1000) FROM n;
SQL

mkdir -m 700 "$work/runtime"
out=$(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" QT_LOGGING_RULES="default.warning=false" \
      "$bench" "$work")
value() { awk -v key="$1" '$1 == key {print $2}' <<<"$out"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

for game in cqssc fc3d; do
    echo "games: $game, $(value ${game}_draws) draws: start-up $(value ${game}_start_ms) ms," \
         "record window $(value ${game}_record_ms) ms, trend window $(value ${game}_trend_ms) ms;" \
         "the switch to the other game $(value ${game}_switch_ms) ms, with both windows open" \
         "$(value ${game}_switch_windows_ms) ms"
done
sum() { awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN { print a + b + c }'; }
echo "games: 3D against 时时彩 on as many draws: record window" \
     "$(ratio "$(value fc3d_record_ms)" "$(value cqssc_record_ms)")x, trend window" \
     "$(ratio "$(value fc3d_trend_ms)" "$(value cqssc_trend_ms)")x (target <= 1.1)"
echo "games: the switch to 3D against a start-up with its store" \
     "$(ratio "$(value cqssc_switch_ms)" "$(value fc3d_start_ms)")x, and back" \
     "$(ratio "$(value fc3d_switch_ms)" "$(value cqssc_start_ms)")x (target <= 1); with both windows open against a" \
     "start-up that then opens them $(ratio "$(value cqssc_switch_windows_ms)" \
        "$(sum "$(value fc3d_start_ms)" "$(value fc3d_record_ms)" "$(value fc3d_trend_ms)")")x"
