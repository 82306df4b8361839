#!/usr/bin/env bash
# Sets the machine up, configures a Release build and builds the given
# targets (all of them without arguments). Shared by the other scripts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TAVRO_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
if [ $# -gt 0 ]; then
  cmake --build "$build" --target "$@"
else
  cmake --build "$build"
fi
