#!/usr/bin/env bash
# Sets the machine up, builds the plug-in in Release and installs the bundle
# into a VST3 folder: the one given as the first argument, else ~/.vst3 (the
# per-user VST3 folder on Linux).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TAVRO_BUILD_DIR:-$root/build}"
destination="${1:-$HOME/.vst3}"

"$root/scripts/compile.sh"

bundle="$build/Tavro_artefacts/Release/VST3/The Tavro.vst3"
mkdir -p "$destination"
rm -rf "$destination/The Tavro.vst3"
cp -R "$bundle" "$destination/"
echo "installed: $destination/The Tavro.vst3"
