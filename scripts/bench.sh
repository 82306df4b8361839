#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; extra arguments go to
# Google Benchmark (for example --benchmark_filter=Engine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TAVRO_BUILD_DIR:-$root/build}"

"$root/scripts/compile.sh" tavro_bench
exec "$build/bench/tavro_bench" "$@"
