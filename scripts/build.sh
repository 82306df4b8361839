#!/usr/bin/env bash
# Sets the machine up, builds the plug-in in Release and installs the bundle
# into ~/.vst3 (the per-user VST3 folder on Linux).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TAVRO_BUILD_DIR:-$root/build}"

"$root/scripts/compile.sh"

bundle="$build/Tavro_artefacts/Release/VST3/The Tavro.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/The Tavro.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "installed: $HOME/.vst3/The Tavro.vst3"
