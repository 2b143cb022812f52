#!/usr/bin/env bash
# Draw file figures: the export of a million draws against the sqlite3 shell writing the same CSV;
# the import of that file (1,000,000 lines) into an empty store against the shell's .import --csv
# into the same table and index, and into a store that holds those draws already; the peak
# resident memory of the import. Best of three for each time.
# Usage: bench/import.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/drawstore.sh"

build=${1:?usage: bench/import.sh BUILD_DIR}
bench="$build/bench/bench_import"
[[ -x $bench ]] || { echo "missing $bench (build the bench_import target)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 shell not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=1000000

make_daily_store "$work/source.mdb" "$rows"
sqlite3 "$work/empty.mdb" "$draw_table_sql"

now_ms() { date +%s%3N; }
best_of_three() { # command...; prints the least time of three runs in ms
    local best="" start took
    for _ in 1 2 3; do
        start=$(now_ms)
        "$@"
        took=$(($(now_ms) - start))
        if [[ -z $best || $took -lt $best ]]; then best=$took; fi
    done
    echo "$best"
}
value() { awk -v key="$1" '$1 == key {print $2}' <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Export: the grid's order, newest first, as CSV with a header.
shell_export() {
    sqlite3 -csv -header "$work/source.mdb" \
        'SELECT "序号", "期号", "开奖号码" FROM "表" ORDER BY "序号" DESC, "期号" DESC' >"$work/shell.csv"
}
shell_export_ms=$(best_of_three shell_export)
out=$("$bench" export "$work/source.mdb" "$work/draws.csv")
export_ms=$(value export_ms "$out")
[[ $(value draws "$out") -eq $rows ]] || { echo "export wrote $(value draws "$out") draws" >&2; exit 1; }

# Import of the exported file into an empty store.
shell_import() {
    cp "$work/empty.mdb" "$work/shell.mdb"
    sqlite3 "$work/shell.mdb" ".import --csv --skip 1 $work/draws.csv 表"
}
shell_import_ms=$(best_of_three shell_import)
[[ $(sqlite3 "$work/shell.mdb" 'SELECT COUNT(*) FROM "表"') -eq $rows ]] || { echo "shell import incomplete" >&2; exit 1; }

import_ms="" peak_kib="" base_kib=""
for _ in 1 2 3; do
    cp "$work/empty.mdb" "$work/ours.mdb"
    out=$("$bench" import "$work/ours.mdb" "$work/draws.csv")
    [[ $(value added "$out") -eq $rows ]] || { echo "import added $(value added "$out") draws" >&2; exit 1; }
    took=$(value import_ms "$out")
    if [[ -z $import_ms || $took -lt $import_ms ]]; then import_ms=$took; fi
    peak_kib=$(value peak_kib "$out")
    base_kib=$(value base_kib "$out")
done

again_ms=""
for _ in 1 2 3; do
    out=$("$bench" import "$work/ours.mdb" "$work/draws.csv")
    [[ $(value already "$out") -eq $rows ]] || { echo "second import found $(value already "$out") draws" >&2; exit 1; }
    took=$(value import_ms "$out")
    if [[ -z $again_ms || $took -lt $again_ms ]]; then again_ms=$took; fi
done

# A million lines of one repeated issue, beside the ordinary million: the repeats cost as little
# as new draws.
awk -v n="$rows" 'BEGIN { for (i = 0; i < n; ++i) print "160115120,90544" }' >"$work/repeated.txt"
repeated_ms=""
for _ in 1 2 3; do
    cp "$work/empty.mdb" "$work/repeated.mdb"
    out=$("$bench" import "$work/repeated.mdb" "$work/repeated.txt")
    # The first line stores the draw; every later one repeats a line of the file.
    [[ $(value added "$out") -eq 1 && $(value repeated "$out") -eq $((rows - 1)) ]] ||
        { echo "repeated import added $(value added "$out"), found $(value repeated "$out") repeated lines" >&2; exit 1; }
    took=$(value import_ms "$out")
    if [[ -z $repeated_ms || $took -lt $repeated_ms ]]; then repeated_ms=$took; fi
done

# One new draw, the newest, into the store of a million: every row is numbered anew, and the
# import holds no more than a few bytes a stored draw.
printf '991231001,12345\n' >"$work/one.txt"
cp "$work/source.mdb" "$work/large.mdb"
out=$("$bench" import "$work/large.mdb" "$work/one.txt")
[[ $(value added "$out") -eq 1 ]] || { echo "one-line import added $(value added "$out")" >&2; exit 1; }
one_ms=$(value import_ms "$out")
one_peak_kib=$(value peak_kib "$out")

echo "import: export of $rows draws: sqlite3 ${shell_export_ms} ms, DrawStore::exportTo ${export_ms} ms," \
     "ratio $(ratio "$export_ms" "$shell_export_ms") (target <= 1.0)"
echo "import: import of $rows lines into an empty store: sqlite3 .import ${shell_import_ms} ms," \
     "DrawStore::import ${import_ms} ms, ratio $(ratio "$import_ms" "$shell_import_ms") (target <= 1.5)"
echo "import: import of the same file into the store holding its draws: DrawStore::import ${again_ms} ms"
echo "import: peak resident memory of the import $(mib "$peak_kib") MiB" \
     "($(mib "$base_kib") MiB before it)"
echo "import: $rows lines of one repeated issue into an empty store: DrawStore::import ${repeated_ms} ms," \
     "ratio $(ratio "$repeated_ms" "$import_ms") to the ordinary $rows lines"
echo "import: one line into a store of $rows draws: DrawStore::import ${one_ms} ms," \
     "peak resident memory $(mib "$one_peak_kib") MiB (target <= 64)"
