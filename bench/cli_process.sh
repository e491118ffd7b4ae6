#!/usr/bin/env bash
# Whole-process timings of the command-line companion and the program's --version, beside
# python3 with numpy doing the same reading and statistics, with hyperfine when installed
# (Debian hyperfine; its "min" is the best run, the figure to compare on a busy machine), else
# the best of a timed loop. The numpy side needs python3-numpy.
# usage: bash bench/cli_process.sh [BUILD_DIR [SURVEY]]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
survey="${2:-$top/tests/data/demo-survey.txt}"
cli="$build/tools/quorvane-cli"
# Debian's python3, where python3-numpy installs numpy.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
program="$build/src/app/quorvane"

# The same work in numpy: the comma-separated readings into a 128 x 128 grid, then the count,
# min, max, mean, sd, median, percentiles and a 50-bin histogram of the readings that are not 0.
numpy_read="import numpy as np,sys
g=np.zeros((128,128));a=np.genfromtxt(sys.argv[1],delimiter=',',filling_values=0)
g[:a.shape[0],:a.shape[1]]=a[:128,:128];sys.stdout.write(repr(g.sum())+chr(10))"
numpy_stats="$numpy_read
r=g[g!=0];print(r.size,r.min(),r.max(),r.mean(),r.std(ddof=1),np.median(r),np.percentile(r,[1,5,25,75,95,99]),np.histogram(r,50))"

commands=(
    "$cli read '$survey'"
    "$cli stats '$survey'"
    "$cli --version"
    "env -u DISPLAY -u WAYLAND_DISPLAY $program --version"
)
if "$python" -c 'import numpy' 2>/dev/null; then
    commands+=("$python -c \"$numpy_read\" '$survey'" "$python -c \"$numpy_stats\" '$survey'")
else
    echo "(python3-numpy is not installed: no numpy figures)" >&2
fi

if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 2 --runs "${RUNS:-20}" --style basic --output=null "${commands[@]}" 2>/dev/null ||
        hyperfine --warmup 2 --runs "${RUNS:-20}" --style basic --output=null "${commands[@]}"
else
    # The best of the runs: the machine's other load only ever adds to a run.
    for c in "${commands[@]}"; do
        best=
        for _ in $(seq "${RUNS:-20}"); do
            start=$(date +%s%N)
            bash -c "$c" >/dev/null
            t=$(( ($(date +%s%N) - start) / 100000 ))
            [ -z "$best" ] || [ "$t" -lt "$best" ] && best=$t
        done
        echo "best $((best / 10)).$((best % 10)) ms  $c"
    done
fi
