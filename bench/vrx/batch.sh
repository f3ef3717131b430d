#!/usr/bin/env bash
# Batch throughput of `vrx bin`: COPIES copies of a synthetic A4 300 dpi page
# (8-bit PNG), binarized into CCITT G4 TIFFs with --jobs 1 and --jobs
# `nproc`, decoding and encoding included; prints pages per second, the CPU
# time a page costs, and the machine's load (other work on it slows the
# parallel run).
#
#   bench/vrx/batch.sh [--bin DIR] [--copies N] [--params FILE]
#
# DIR holds vrx and vrx_bench_page (default build/release/bin); without
# --params vrx uses the TqVRX.prm beside its library.
set -euo pipefail
bin=build/release/bin
copies=32
params=()
while [ $# -gt 0 ]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --copies) copies=$2; shift 2 ;;
    --params) params=(--params "$2"); shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
"$bin/vrx_bench_page" 300 "$work/page.png"
for i in $(seq 1 "$copies"); do cp "$work/page.png" "$work/in/page-$i.png"; done

cores=$(nproc)
TIMEFORMAT='%R %U %S'
for jobs in 1 "$cores"; do
  rm -rf "$work/out"
  { time "$bin/vrx" bin "$work"/in/*.png --out-dir "$work/out" --format tif --jobs "$jobs" --quiet "${params[@]}"; } \
    2>"$work/time"
  read -r real user sys <"$work/time"
  awk -v n="$copies" -v j="$jobs" -v r="$real" -v c="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
    'BEGIN { printf "vrx bin --jobs %d: %d pages in %.2f s, %.2f pages/s (%.0f ms of CPU a page)\n", j, n, r, n / r, 1000 * c / n }'
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores"
