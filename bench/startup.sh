#!/usr/bin/env bash
# Start-up figure: from starting the program to the history grid showing its rows, with a store
# of 100,000 and of 1,000,000 draws and the draw-chart site unreachable, against a bare Qt Widgets
# window of the same size showing its background, all on one bare X server (Xvfb), each the
# median of RUNS runs (default 5) taken in turn. The program's first paint with an empty store
# shows what the window itself costs before any draw is read; its grid painted once the empty
# store has been read shows what reading a store costs, and so what the draws add to it.
# Measured from outside: the probe starts each program and watches the screen; the program is
# the one the build ships, unchanged.
# Usage: bench/startup.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/drawstore.sh"

build=${1:?usage: bench/startup.sh BUILD_DIR}
runs=${RUNS:-5}
program="$build/suanhaotong"
make_store="$build/tools/sht_makedrawstore"
bare="$build/bench/bench_bare_window"
probe="$build/bench/bench_startup_probe"
for tool in "$program" "$make_store" "$bare" "$probe"; do
    [[ -x $tool ]] || { echo "missing $tool (build first)" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "sqlite3 shell not found" >&2; exit 1; }

if [[ -z ${SHT_UNDER_XVFB:-} ]]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run not found (package xvfb)" >&2; exit 1; }
    SHT_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A runtime folder of their own, as a desktop session gives every program.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# A port of 127.0.0.1 that refuses connections: the download fails at once.
port=47
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done

# One folder per store: the program, its store and its settings side by side.
sizes=(100000 1000000)
for rows in "${sizes[@]}"; do
    dir="$work/$rows"
    mkdir -p "$dir"
    cp "$program" "$dir/suanhaotong"
    printf '[General]\ndrawChartHost=127.0.0.1:%s\n' "$port" >"$dir/suanhaotong.ini"
    make_series_store "$dir/kerudat.mdb" "$rows"
done

mkdir -p "$work/empty"
cp "$program" "$work/empty/suanhaotong"
cp "$work/100000/suanhaotong.ini" "$work/empty/"
"$make_store" "$work/empty/kerudat.mdb"

# Screen points (the windows' client areas start at 50, 50). The bare window: its background at
# two corners. The program: the coloured 期号 and 开奖号码 cells of the first data row and of the
# last row in view, which only a loaded grid shows: the top of the 期号 cell and the right end of the
# 开奖号码 cell, clear of their texts whatever width the serials give the columns. With an empty
# store, the yellow band at the top.
bare_checks=(100,100=239,239,239 700,515=239,239,239)
band_checks=(350,92=216,216,0 700,92=216,216,0)
grid_checks=(112,130=128,160,128 228,130=128,128,255 112,422=128,160,128 228,422=128,128,255)
# The empty store's grid once it has been read: the header row's grid lines, which a grid without
# rows does not draw, under the field names and between them.
empty_grid_checks=(81,112=199,199,199 142,112=199,199,199 100,127=199,199,199 200,127=199,199,199)

time_once() { # CHECKS... -- PROGRAM
    "$probe" --timeout-ms 120000 "$@" | awk '/^startup_ms/ {print $2}'
}
median() { tr ' ' '\n' | awk NF | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A times
for ((run = 0; run < runs; run++)); do
    times[bare]+="$(time_once "${bare_checks[@]}" -- "$bare") "
    times[empty]+="$(time_once "${band_checks[@]}" -- "$work/empty/suanhaotong") "
    times[emptygrid]+="$(time_once "${empty_grid_checks[@]}" -- "$work/empty/suanhaotong") "
    for rows in "${sizes[@]}"; do
        # The program compacts its store when it ends normally; the probe kills it, so every run
        # reads the same file.
        times[$rows]+="$(time_once "${grid_checks[@]}" -- "$work/$rows/suanhaotong") "
    done
done

bare_ms=$(median <<<"${times[bare]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "startup: bare window ${bare_ms} ms (runs: ${times[bare]% })"
empty_ms=$(median <<<"${times[empty]}")
echo "startup: window painted, empty store ${empty_ms} ms, ratio $(ratio "$empty_ms" "$bare_ms") (runs: ${times[empty]% })"
grid_ms=$(median <<<"${times[emptygrid]}")
echo "startup: grid painted, empty store ${grid_ms} ms, ratio $(ratio "$grid_ms" "$bare_ms") (runs: ${times[emptygrid]% })"
for rows in "${sizes[@]}"; do
    ms=$(median <<<"${times[$rows]}")
    target=""
    [[ $rows -eq 100000 ]] && target=" (target <= 1.3)"
    echo "startup: grid with $rows draws ${ms} ms, ratio $(ratio "$ms" "$bare_ms")$target," \
         "$(ratio "$ms" "$grid_ms") of the empty store's grid (goal <= $([[ $rows -eq 100000 ]] && echo 1.05 || echo 1.1))," \
         "$(ratio "$ms" "$empty_ms") of its first paint (runs: ${times[$rows]% })"
done
