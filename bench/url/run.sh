#!/bin/sh
# Runs bench-url and Node's URL over one corpus, alternately, and prints the
# ratio of their rates (above 1: bench-url is faster). The machines' speed
# drifts, so the two always run back to back and the median ratio counts.
#   bench/url/run.sh [PATH/TO/bench-url] [ALTERNATIONS]
# Build bench-url in a Release configuration for meaningful figures.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../../build/release/bench/url/bench-url}
alternations=${2:-5}
corpus=$(mktemp)
trap 'rm -f "$corpus"' EXIT
"$bench" --print-corpus --count 100000 > "$corpus"

ratios=""
i=1
while [ "$i" -le "$alternations" ]; do
    ours=$("$bench" --corpus "$corpus" --rounds 3 | sed -n 's/^bench-url: .* best \([0-9]*\) URLs.*/\1/p')
    theirs=$(node "$here/node-url.mjs" "$corpus" 3 | sed -n 's/^node-url: .* best \([0-9]*\) URLs.*/\1/p')
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    echo "alternation $i: bench-url $ours URLs/s, node $theirs URLs/s, ratio $ratio"
    ratios="$ratios $ratio"
    i=$((i + 1))
done
echo "$ratios" | tr ' ' '\n' | grep . | sort -n |
    awk '{ r[NR] = $1 } END { printf "median ratio bench-url / node: %s\n", r[int((NR + 1) / 2)] }'
