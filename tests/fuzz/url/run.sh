#!/bin/sh
# Runs the URL fuzzer for a while with a seed corpus built from seeds.txt.
#   run.sh PATH/TO/url-fuzz [SECONDS] [CORPUS_DIR]
# Pairs of lines in seeds.txt whose second line ends in "/" or a query are
# also written as "input\nbase" seeds.
set -eu
fuzzer=$1
seconds=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)
corpus=${3:-$(mktemp -d)}
mkdir -p "$corpus"
n=0
while IFS= read -r line; do
    n=$((n + 1))
    printf '%s' "$line" > "$corpus/seed-$n"
done < "$here/seeds.txt"
# A few input/base pairs.
printf '../../g\nhttp://a/b/c/d;p?q' > "$corpus/pair-1"
printf '/../g\nfile:///C:/a/b' > "$corpus/pair-2"
printf '#f\nmailto:a@b' > "$corpus/pair-3"
printf 'g?y#s\nsc://h/a/b' > "$corpus/pair-4"
echo "corpus: $corpus"
exec "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -dict="$here/url.dict" "$corpus"
