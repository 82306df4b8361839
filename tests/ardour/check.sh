#!/usr/bin/env bash
# Runs the built bundle in Ardour 7, headless, and prints what a user would
# meet there: a program chosen, edited, saved and reopened in a new process;
# the program shown once the room has moved; the output levels of a mono
# and a stereo track with strict I/O, and of a mono track without it; and
# renders with a program picked the moment the plug-in is inserted, which
# must differ from the render without one.
# Not part of the suite, since Ardour is no build dependency
# (Debian: apt-get install --no-install-recommends ardour).
# Usage: tests/ardour/check.sh "path/to/The Tavro.vst3"
set -uo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <bundle.vst3>" >&2
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
bundle=$(cd "$1" && pwd)
work=$(mktemp -d)
installed="$HOME/.vst3/$(basename "$bundle")"

# Ardour's Lua tool finds plug-ins only in the user's VST3 folder: the bundle
# under test takes the place of any installed one until the check ends.
replaced=
restore() {
  if [ -n "$replaced" ]; then
    rm -rf "$installed"
    if [ -d "$work/previous" ]; then mv "$work/previous" "$installed"; fi
  fi
  [ -n "${TAVRO_ARDOUR_KEEP:-}" ] || rm -rf "$work"
}
trap restore EXIT
mkdir -p "$HOME/.vst3"
if [ "$bundle" != "$(cd "$installed" 2>/dev/null && pwd)" ]; then
  replaced=1
  if [ -d "$installed" ]; then mv "$installed" "$work/previous"; fi
  # Keeps the build's times: Ardour trusts its scan cache only when it is
  # strictly newer than the module.
  cp -a "$bundle" "$installed"
fi

# Ardour's settings and caches stay inside the scratch folder.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/ardour7"
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config>
  <Option name="hide-dummy-backend" value="0"/>
  <Option name="try-autostart-engine" value="1"/>
</Config></Ardour>
XML
touch "$XDG_CONFIG_HOME/ardour7/.a7"

# Ardour's Lua tool only reads the scanner's cache.
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 900 /usr/lib/ardour7/ardour-vst3-scanner -f \
  "$installed" > "$work/scan.log" 2>&1 \
  || { echo "scan failed:"; cat "$work/scan.log"; exit 1; }

step() {
  timeout 300 ardour7-lua "$here/steps.lua" "$@" 2>&1 | grep -v '^\[WARNING\]\|^Butler\|direct dispatch'
}

# The exporter now and then aborts or hangs at its start: one retry.
render() {
  local out=$1 session=$2
  for _ in 1 2; do
    rm -f "$out"
    timeout 120 ardour7-export -b float -o "$out" "$session" check > "$work/export.log" 2>&1 \
      && [ -s "$out" ] && return 0
  done
  echo "export failed:"; tail -5 "$work/export.log"
  return 1
}

# Peak and RMS in dBFS over every sample of a 32-bit float WAV file.
levels() {
  local offset
  offset=$(grep -obUa 'data' "$1" | head -1 | cut -d: -f1)
  od -An -v -f -j $((offset + 8)) "$1" | awk '
    { for (i = 1; i <= NF; ++i) { v = $i + 0; a = v < 0 ? -v : v; if (a > p) p = a; s += v * v; n++ } }
    END { peak = "-inf"; rms = "-inf"
          if (p > 0) peak = sprintf ("%.1f", 20 * log (p) / log (10))
          if (s > 0) rms = sprintf ("%.1f", 10 * log (s / n) / log (10))
          printf "peak %s dBFS, rms %s dBFS over %d samples\n", peak, rms, n }'
}

echo "== program 05 DINER, edited, saved, reopened"
step edit "$work/edit"
step reopen "$work/edit"

# The exporter renders the session range, which the Lua API cannot set; the
# length is given in Ardour's time unit (282240000 per second).
set_range() {
  sed -i "s|<Locations/>|<Locations><Location id=\"1\" name=\"session\" start=\"a0\" end=\"a$2\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"0\" cue=\"0\"/></Locations>|" \
    "$1/check.ardour"
}

# Strict I/O is Ardour's default; a mono track without it is the workaround.
for track in "1 on" "2 on" "1 off"; do
  read -r channels strict <<< "$track"
  name="render$channels$strict"
  echo "== render: $channels-channel track, strict I/O $strict"
  step render "$work/$name" "$channels" "$strict"
  set_range "$work/$name" 564480000 # two seconds
  render "$work/$name.wav" "$work/$name" && echo "master $(levels "$work/$name.wav")"
done

# The largest difference between two renders of the same length, in dB
# relative to full scale; "-inf" when they are equal sample for sample.
difference() {
  local a b
  a=$(grep -obUa 'data' "$1" | head -1 | cut -d: -f1)
  b=$(grep -obUa 'data' "$2" | head -1 | cut -d: -f1)
  paste <(od -An -v -f -w4 -j $((a + 8)) "$1") <(od -An -v -f -w4 -j $((b + 8)) "$2") | awk '
    { d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d }
    END { if (m > 0) printf "%.1f dBFS\n", 20 * log (m) / log (10); else print "-inf (identical)" }'
}

# Four seconds: the sine, then two seconds of the tail.
for scenario in "default" "program_void 13 THE VOID" "program_closet 11 CLOSET"; do
  read -r name program <<< "$scenario"
  echo "== render $name${program:+: $program picked at insert}"
  step render "$work/$name" 2 on ${program:+"$program"}
  set_range "$work/$name" 1128960000
  render "$work/$name.wav" "$work/$name" && echo "master $(levels "$work/$name.wav")"
  if [ "$name" != default ] && [ -s "$work/default.wav" ] && [ -s "$work/$name.wav" ]; then
    echo "largest difference from default: $(difference "$work/default.wav" "$work/$name.wav")"
  fi
done
