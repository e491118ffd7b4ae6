#!/usr/bin/env bash
# The main window's memory at rest with a survey shown: takes the demonstration survey in
# through scripts/demo, starts the program again on that folder, waits until it is at rest and
# prints its resident and private memory (/proc/PID/smaps_rollup). Needs an X display (run
# under scripts/with-x).
# usage: bash bench/mainwindow_memory.sh [BUILD_DIR [SECONDS_AT_REST]]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
rest="${2:-8}"
program="$build/src/app/quorvane"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-memory.XXXXXX")"
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
work="$scratch/work"
QUORVANE_BUILD_DIR="$build" bash "$top/scripts/demo" --no-build --workdir "$work" --exit-after-download >/dev/null

# A settings store of its own whose ports name no device.
export XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch"
mkdir -p "$XDG_CONFIG_HOME/Quorvane"
{
    echo "[Ports]"
    for n in 1 2 3 4 5 6 7 8; do echo "COM$n=$scratch/no-device-$n"; done
} >"$XDG_CONFIG_HOME/Quorvane/Quorvane.conf"
"$program" --workdir "$work" >/dev/null 2>&1 &
app=$!
sleep "$rest"
kill -0 "$app" || { echo "the program ended" >&2; exit 1; }
awk '/^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 } /^Private_Clean:/ { clean = $2 } /^Private_Dirty:/ { dirty = $2 }
     /^Anonymous:/ { anon = $2 }
     END { printf "resident %.1f MB, proportional %.1f MB, private %.1f MB (dirty %.1f MB), anonymous %.1f MB\n",
                  rss / 1024, pss / 1024, (clean + dirty) / 1024, dirty / 1024, anon / 1024 }' "/proc/$app/smaps_rollup"
grep -c . "/proc/$app/maps" | xargs -I{} echo "{} mappings"
if grep -q 'libLLVM\|swrast_dri' "/proc/$app/maps"; then echo "software OpenGL mapped"; else echo "software OpenGL not mapped"; fi
if grep -q 'libgdal' "/proc/$app/maps"; then echo "GDAL mapped"; else echo "GDAL not mapped"; fi
