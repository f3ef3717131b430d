#!/usr/bin/env bash
# Batch throughput of `python3 -m tqvrx.batch` beside `vrx --jobs` with the
# same worker counts (1, 2, 4 and the core count): COPIES copies of a
# synthetic A4 300 dpi page (8-bit PNG) binarized into CCITT G4 TIFFs,
# decoding and encoding included; prints pages per second for each.
#
#   bench/python/batch.sh [--build DIR] [--copies N]
#
# DIR is a release build with the Python module (default build/release).
set -euo pipefail
build=build/release
copies=64
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --copies) copies=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
"$build/bin/vrx_bench_page" 300 "$work/page.png"
for i in $(seq 1 "$copies"); do cp "$work/page.png" "$work/in/page-$i.png"; done

# Wall time of the whole command (start-up included); for tqvrx.batch also
# its own rate once the cluster is up, from its summary line.
rate() {  # label, command...
  local label=$1; shift
  rm -rf "$work/out"
  local start end summary
  start=$(date +%s.%N)
  summary=$("$@" 2>&1 >/dev/null | grep -o '([0-9.]* pages/s)' || true)
  end=$(date +%s.%N)
  awk -v n="$copies" -v l="$label" -v s="$start" -v e="$end" -v r="$summary" \
    'BEGIN { printf "%-28s %3d pages in %6.2f s, %6.2f pages/s %s\n", l, n, e - s, n / (e - s), r }'
}

cores=$(nproc)
for n in 1 2 4 "$cores"; do
  rate "vrx bin --jobs $n" "$build/bin/vrx" bin "$work"/in/*.png --out-dir "$work/out" --format tif --jobs "$n" --quiet
  rate "tqvrx.batch --workers $n" env PYTHONPATH="$build/python" /usr/bin/python3 -m tqvrx.batch bin \
    "$work"/in/*.png --out-dir "$work/out" --format tif --workers "$n" --quiet
done
