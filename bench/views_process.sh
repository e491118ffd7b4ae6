#!/usr/bin/env bash
# Whole-process timings of the interpretation views beside GDAL's own tools doing the same
# work on the exported GeoTIFF (Debian gdal-bin), with hyperfine (Debian hyperfine).
# usage: bash bench/views_process.sh [BUILD_DIR [SURVEY]]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
survey="${2:-$top/tests/data/demo-survey.txt}"
cli="$build/tools/quorvane-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$survey" "$work/s.txt"
"$cli" export "$work/s.txt" -o "$work/s.tif"
export QT_QPA_PLATFORM=offscreen
commands=(
    "$cli plot $work/s.txt -o $work/r.png --view relief --pixels 1"
    "gdaldem hillshade -q -compute_edges $work/s.tif $work/h.tif"
    "$cli contour $work/s.txt -o $work/c.geojson --interval 1"
    "gdal_contour -q -a level -i 1 -f GeoJSON $work/s.tif $work/g.geojson"
    "$cli plot $work/s.txt -o $work/t.png --view traces"
)
# Each run writes its output afresh.
hyperfine -N --warmup 2 --runs "${RUNS:-20}" --style basic --output=null \
    --prepare "rm -f $work/h.tif $work/c.geojson $work/g.geojson" "${commands[@]}"
