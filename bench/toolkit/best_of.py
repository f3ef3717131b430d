#!/usr/bin/env python3
"""Best (lowest) time of each toolkit benchmark over repeated runs.

On a shared machine the minimum is the figure least disturbed by other load.
    bench/toolkit/best_of.py <build dir> [repetitions] [filter]
"""
import json
import subprocess
import sys

build = sys.argv[1]
repetitions = sys.argv[2] if len(sys.argv) > 2 else "10"
pattern = sys.argv[3] if len(sys.argv) > 3 else "."
out = subprocess.run([f"{build}/bin/toolkit_bench", f"--benchmark_filter={pattern}",
                      f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
                     check=True, capture_output=True, text=True).stdout
best = {}
for run in json.loads(out)["benchmarks"]:
    if run.get("run_type") != "iteration":
        continue
    name = run["run_name"]
    best[name] = min(best.get(name, float("inf")), run["real_time"])
for name in sorted(best):
    print(f"{name:24s} {best[name]:8.2f} ms")
