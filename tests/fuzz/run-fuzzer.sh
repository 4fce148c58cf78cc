#!/bin/sh
# run-fuzzer.sh FUZZER CORPUS WORKDIR SECONDS: fuzz for a bounded time from the
# committed seeds; new inputs go to a scratch corpus in the build tree.
set -e
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work"; mkdir -p "$work/corpus" "$work/scratch"
cd "$work/scratch"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 "$work/corpus" "$corpus"
