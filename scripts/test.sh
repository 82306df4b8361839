#!/usr/bin/env bash
# Builds everything, checks the code's format and runs the whole test suite.
# Editor tests need a display: without one, the run happens inside a private
# Xvfb server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TAVRO_BUILD_DIR:-$root/build}"

"$root/scripts/compile.sh"
"$root/scripts/check-format.sh"

# The run gets a temporary folder of its own: the web view helpers JUCE
# unpacks, and whatever a test cut short leaves, go with it.
run_tmp=$(mktemp -d)
trap 'rm -rf "$run_tmp"' EXIT
export TMPDIR="$run_tmp"

run=(ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
  "${run[@]}"
fi
