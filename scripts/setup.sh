#!/usr/bin/env bash
# Installs what the build needs on Debian 12 and fetches JUCE 8.0.6.
# Safe to run again: it installs only missing packages and keeps an
# already unpacked JUCE tree.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build pkg-config g++ dpkg-dev xz-utils ca-certificates
  zlib1g-dev libpng-dev libjpeg-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libasound2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth python3-fonttools
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A JUCE 8 tree of one's own (say on macOS) skips the download.
if [ -n "${TAVRO_JUCE_DIR:-}" ]; then
  echo "setup: using JUCE from TAVRO_JUCE_DIR=$TAVRO_JUCE_DIR"
  exit 0
fi

juce_version=8.0.6
juce_dir="$root/third_party/juce"
tree="$juce_dir/JUCE-$juce_version"
if [ -f "$tree/CMakeLists.txt" ] && [ -f "$tree/.unpacked" ]; then
  echo "setup: JUCE $juce_version already in $tree"
  exit 0
fi

tarball=juce_${juce_version}+ds.orig.tar.xz
sha256=4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef
dl="$juce_dir/download"
mkdir -p "$dl"

if ! echo "$sha256  $dl/$tarball" | sha256sum -c --status 2>/dev/null; then
  # The source package lives in the next Debian release. A private apt
  # configuration fetches it without touching the machine's own sources;
  # the archive address is the one this machine already uses.
  uri=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  if [ -z "$uri" ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list 2>/dev/null || true)
  fi
  [ -n "$uri" ] || { echo "setup: no Debian archive address found in the apt sources" >&2; exit 1; }
  apt_dir="$dl/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main" > "$apt_dir/sources.list"
  opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update -q
  (cd "$dl" && apt-get "${opts[@]}" source --download-only "juce=${juce_version}+ds-2")
fi

echo "$sha256  $dl/$tarball" | sha256sum -c - >/dev/null || { echo "setup: checksum of $tarball does not match" >&2; exit 1; }

rm -rf "$tree" "$juce_dir/unpack"
mkdir -p "$juce_dir/unpack"
tar -xJf "$dl/$tarball" -C "$juce_dir/unpack"
top=$(find "$juce_dir/unpack" -mindepth 1 -maxdepth 1 -type d | head -n 1)
mv "$top" "$tree"
rmdir "$juce_dir/unpack"
touch "$tree/.unpacked"
echo "setup: JUCE $juce_version unpacked into $tree"
