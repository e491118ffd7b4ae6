#!/usr/bin/env bash
# Runs the demonstration (scripts/demo) on the built program under the test display and checks
# what the program wrote: the working folder it was asked to make, a survey holding exactly the
# demonstration survey's readings, the bytes as received, no correction list, and the survey
# named as the active one in its settings file.
# usage: demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
top=$1 build=$2
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; ls -l "$work" >&2 || true; exit 1; }
work="$scratch/not/yet/there"
cli="$build/tools/quorvane-cli"

QUORVANE_BUILD_DIR="$build" bash "$top/scripts/demo" --no-build --workdir "$work" --exit-after-download

shopt -s nullglob
surveys=("$work"/Imaging\ *.txt)
raws=("$work"/ImagingOrigData*.txt)
errors=("$work"/ImagingInputErrors*.txt)
[ ${#surveys[@]} -eq 1 ] || fail "expected one survey file, found ${#surveys[@]}"
[ ${#raws[@]} -eq 1 ] || fail "expected one raw file, found ${#raws[@]}"
[ ${#errors[@]} -eq 0 ] || fail "the download needed corrections: $(cat "${errors[0]}")"
stamp="${surveys[0]#"$work/Imaging "}"
[ "$(basename "${raws[0]}")" = "ImagingOrigData$stamp" ] || fail "the raw file has another stamp"

# Read as the program reads a download (slot 0), the survey is the demonstration survey.
"$cli" read "${surveys[0]}" --slot 0 >"$scratch/downloaded"
"$cli" read "$top/tests/data/demo-survey.txt" >"$scratch/expected"
cmp -s "$scratch/downloaded" "$scratch/expected" ||
    fail "the downloaded survey differs: $(diff "$scratch/downloaded" "$scratch/expected" | head -5)"
[ "$(sed -n '4p' "$work/ImagingSettings.txt" | tr -d '\r')" = "Imaging $stamp" ] ||
    fail "the settings file does not name the survey in slot 0"
echo "the demonstration wrote Imaging $stamp"
