#!/usr/bin/env bash
# Fuzzing runs with libFuzzer: builds every fuzz target with clang (the
# library, prmtool's library and vrx's readers instrumented too, with
# AddressSanitizer and UndefinedBehaviorSanitizer) in build/fuzz, then runs
# all targets at once, each for SECONDS with WORKERS processes (libFuzzer's
# fork mode when more than one).
#
#   scripts/fuzz.sh [SECONDS [WORKERS]]     default: 25 seconds, 1 worker
#
# With VRX_FUZZ_RUNS=N each target instead makes N runs from a fixed seed,
# one worker: the same inputs on every machine, however loaded, which is how
# the test command runs it (a time-bounded run explores as far as the
# machine's speed lets it, so it could fail one run and pass the next).
#
# Each target starts from its corpus in fuzz/corpus/<target> and keeps what
# it finds in OUT/corpus/<target> (OUT is $VRX_FUZZ_OUT, else the build
# folder, $VRX_FUZZ_BUILD or build/fuzz).
# Any crash, leak, timeout (10 s an input), memory use above 2 GB or
# sanitizer report fails the run; the input is left in
# OUT/artifacts/<target>/ and the log in OUT/logs/<target>.log.  A summary line per target gives its
# executions, executions per second, coverage and corpus at the end.
#
# For long runs on a shared machine:
#   VRX_FUZZ_AT_ONCE=N     at most N targets run at a time, the others wait
#                          their turn (default: all at once)
#   VRX_FUZZ_NICE=N        run the fuzzers at this niceness (default 0)
#   VRX_FUZZ_TARGETS="a b" only these targets
#   VRX_FUZZ_KEEP_GOING=1  fork mode that records every crash, timeout and
#                          out-of-memory input and goes on, instead of
#                          stopping at the first; any finding fails the run
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-25}
workers=${2:-1}
targets=(fuzz_params fuzz_bin fuzz_aas fuzz_ade fuzz_colorfilter fuzz_prm_compile fuzz_prm_dump fuzz_image_file)
if [ -n "${VRX_FUZZ_TARGETS:-}" ]; then read -r -a targets <<<"$VRX_FUZZ_TARGETS"; fi
dir=${VRX_FUZZ_BUILD:-build/fuzz}
out=${VRX_FUZZ_OUT:-$dir}

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRX_FUZZ=ON \
  -DVRX_WERROR=ON -DVRX_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target TqVRX "${targets[@]}"

bound=(-max_total_time="$seconds")
if [ -n "${VRX_FUZZ_RUNS:-}" ]; then bound=(-runs="$VRX_FUZZ_RUNS" -seed=1); workers=1; fi
fork=()
if [ "$workers" -gt 1 ]; then fork=(-fork="$workers"); fi
if [ -n "${VRX_FUZZ_KEEP_GOING:-}" ]; then
  fork=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
at_once=${VRX_FUZZ_AT_ONCE:-${#targets[@]}}
nice_level=${VRX_FUZZ_NICE:-0}

# One target's run; its exit status is kept in OUT/status/<target>.
run_target() {
  local target=$1 status=0
  mkdir -p "$out/corpus/$target" "$out/artifacts/$target" "$out/logs" "$out/status"
  nice -n "$nice_level" "$dir/bin/$target" "${fork[@]}" "${bound[@]}" -timeout=10 -rss_limit_mb=2048 \
    -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$out/artifacts/$target/" \
    "$out/corpus/$target" "fuzz/corpus/$target" >"$out/logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$out/status/$target"
}

# Slot i runs targets i, i + AT_ONCE, ... one after the other, so that at
# most AT_ONCE fuzzing processes (times WORKERS) run at a time.
pids=()
for ((slot = 0; slot < at_once; slot++)); do
  (
    for ((i = slot; i < ${#targets[@]}; i += at_once)); do run_target "${targets[$i]}"; done
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

failed=0
for target in "${targets[@]}"; do
  status=$(cat "$out/status/$target" 2>/dev/null || echo missing)
  stats=$(grep -E '^#[0-9]+:?[[:space:]]+(DONE|pulse|NEW|REDUCE|cov:)' "$out/logs/$target.log" | tail -1 || true)
  findings=$(find "$out/artifacts/$target" -type f | wc -l)
  if [ "$status" != 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    echo "== $target FAILED (status $status, $findings findings): see $out/logs/$target.log and $out/artifacts/$target/"
    grep -E 'ERROR|SUMMARY' "$out/logs/$target.log" | head -5 || true
  else
    echo "== $target: $stats"
  fi
done
exit "$failed"
