#!/usr/bin/env bash
# Page parser figures: parseDraws on a page of about 1 MiB and 5,000 rows against grep -P
# running the same pattern over the same file (bytes, C locale), best of seven each.
# Usage: bench/feed.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: bench/feed.sh BUILD_DIR}
bench="$build/bench/bench_parse"
[[ -x $bench ]] || { echo "missing $bench (build the bench_parse target)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page="$work/3jbzs.php"
"$bench" generate "$page"

out=$("$bench" parse "$page")
bytes=$(awk '/^bytes/ {print $2}' <<<"$out")
rows=$(awk '/^rows/ {print $2}' <<<"$out")
parse_us=$(awk '/^parse_us/ {print $2}' <<<"$out")

now_us() { echo $(($(date +%s%N) / 1000)); }
best=""
for _ in 1 2 3 4 5 6 7; do
    start=$(now_us)
    LC_ALL=C grep -Pzo '<td >(\d*)</td>\s*<td >(\d*)</td>\s*<td >(.*?)</td>' "$page" >/dev/null
    took=$(($(now_us) - start))
    if [[ -z $best || $took -lt $best ]]; then best=$took; fi
done
grep_us=$best

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

echo "feed: page of $bytes bytes, $rows rows: grep -P $(ms "$grep_us") ms, parseDraws $(ms "$parse_us") ms," \
     "ratio $(ratio "$parse_us" "$grep_us") (target <= 1.5)"
