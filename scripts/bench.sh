#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; extra arguments go to
# Google Benchmark (for example --benchmark_filter=Engine). Then the editor
# benchmark opens The Tavro's editor and JUCE's web-view demo side by side
# (TAVRO_EDITOR_OPENS times each, 7 by default), inside a private Xvfb server
# when there is no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TAVRO_BUILD_DIR:-$root/build}"

"$root/scripts/compile.sh" tavro_bench tavro_editor_bench
"$build/bench/tavro_bench" "$@"

editor_bench=("$build/bench/editor/tavro_editor_bench" "${TAVRO_EDITOR_OPENS:-7}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${editor_bench[@]}"
fi
exec "${editor_bench[@]}"
