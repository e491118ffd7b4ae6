#!/usr/bin/python3
"""The five-step site recipe of bench_mosaic done with numpy/scipy, for comparison figures.

A site of 10 x 10 surveys of 128 x 128 positions (1280 x 1280 readings), each tile the
survey of bench_analysis_numpy.py raised by its own level, processed as one raster by
despike 3 3, destripe rows median, destagger rows 1, highpass 3 and clip-percentile 1.
Prints the CPU time per call in milliseconds of the median and of the fastest of 3 rounds,
like the CPU column of bench_mosaic.

Run: /usr/bin/python3 bench/bench_mosaic_numpy.py   (Debian python3-numpy, python3-scipy)
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_analysis_numpy import (clip_percentile, destripe_rows_median, highpass,  # noqa: E402
                                  keep_readings, make_survey, np)


def make_site(rows=10, columns=10):
    tile = make_survey(True)
    rng = np.random.default_rng(11)
    site = np.zeros((rows * 128, columns * 128))
    for r in range(rows):
        for c in range(columns):
            raised = np.where(tile != 0, tile + round(rng.uniform(-20, 20), 3), 0.0)
            site[r * 128:(r + 1) * 128, c * 128:(c + 1) * 128] = raised
    return site


def despike(g, r, k, band=128):
    # In bands of rows: the windows of the whole site at once would take gigabytes.
    from numpy.lib.stride_tricks import sliding_window_view
    mask = g != 0
    padded = np.pad(np.where(mask, g, np.nan), r, constant_values=np.nan)
    out = g.copy()
    for top in range(0, g.shape[0], band):
        w = sliding_window_view(padded[top:top + band + 2 * r], (2 * r + 1, 2 * r + 1))
        m = np.nanmedian(w, axis=(-2, -1))
        mad = np.nanmedian(np.abs(w - m[..., None, None]), axis=(-2, -1))
        s = 1.4826 * mad
        x = g[top:top + band]
        spike = mask[top:top + band] & (s > 0) & (np.abs(x - m) > k * s)
        out[top:top + band] = np.where(spike, m, x)
    return keep_readings(mask, out)


def destagger_rows(g, k):
    out = g.copy()
    out[1::2, :] = 0
    out[1::2, k:] = g[1::2, :g.shape[1] - k]
    return out


def five_step_recipe(g):
    g = despike(g, 3, 3)
    g = destripe_rows_median(g)
    g = destagger_rows(g, 1)
    g = highpass(g, 3)
    return clip_percentile(g, 1)


def main():
    site = make_site()
    rounds = []
    for _ in range(3):
        t = time.process_time()
        five_step_recipe(site)
        rounds.append((time.process_time() - t) * 1e3)
    print(f"numpy {np.__version__}, scipy {__import__('scipy').__version__}; CPU time per call (ms)")
    print(f"{'':<28}{'median':>12}{'min':>12}")
    print(f"{'SiteFiveStepRecipe':<28}{statistics.median(rounds):>12.1f}{min(rounds):>12.1f}")


if __name__ == "__main__":
    main()
