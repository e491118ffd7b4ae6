#!/usr/bin/python3
"""The work of bench_analysis done with numpy/scipy, for comparison figures.

Builds the same survey by the same formula and times the numpy/scipy equivalent of each
statistics and processing step (positions without a reading are 0 and stay 0). Prints the
CPU time per call in microseconds of the median and of the fastest of 10 rounds, like the CPU
column of bench_analysis' "_median" and "_min" rows.

Run: /usr/bin/python3 bench/bench_analysis_numpy.py   (Debian python3-numpy, python3-scipy)
"""
import math
import statistics
import sys
import time

try:
    import numpy as np
    from numpy.lib.stride_tricks import sliding_window_view
    from scipy import ndimage
except ImportError as e:
    sys.exit(f"numpy and scipy are needed ({e}): apt-get install python3-numpy python3-scipy")


def make_survey(fractional):
    g = np.zeros((128, 128))
    for v in range(128):
        for h in range(128):
            hsh = (v * 7919 + h * 104729 + v * h * 31) % 1000
            x = 200 + 30 * math.sin(v / 9.0) * math.cos(h / 13.0) + hsh / 100.0 + (v % 2) * 5
            if hsh % 97 == 0:
                x += 400
            x = math.floor(x)
            if fractional:
                x += ((hsh * 37) % 1000) / 1000.0
            if hsh % 53 == 0:
                x = 0
            g[v, h] = x
    return g


def keep_readings(mask, result):
    # A reading stays a reading: a result of exactly 0 is stored as 0.000001.
    result = np.where(result == 0, 0.000001, result)
    return np.where(mask, result, 0.0)


def stats(g):
    x = g[g != 0]
    s = np.sort(x)
    return (len(s), s[0], s[-1], s.mean(), s.std(ddof=1), np.median(s),
            np.percentile(s, [1, 5, 25, 75, 95, 99]))


def stats_and_histogram(g):
    r = stats(g)
    return r, np.histogram(g[g != 0], bins=50)


def windows(g, r):
    nan = np.where(g != 0, g, np.nan)
    padded = np.pad(nan, r, constant_values=np.nan)
    return sliding_window_view(padded, (2 * r + 1, 2 * r + 1))


def despike(g, r, k):
    mask = g != 0
    w = windows(g, r)
    m = np.nanmedian(w, axis=(-2, -1))
    mad = np.nanmedian(np.abs(w - m[..., None, None]), axis=(-2, -1))
    s = 1.4826 * mad
    spike = mask & (s > 0) & (np.abs(g - m) > k * s)
    return keep_readings(mask, np.where(spike, m, g))


def window_mean(g, r):
    mask = g != 0
    size = 2 * r + 1
    sums = ndimage.uniform_filter(g, size=size, mode="constant")
    counts = ndimage.uniform_filter(mask.astype(float), size=size, mode="constant")
    with np.errstate(invalid="ignore", divide="ignore"):
        return mask, sums / counts


def lowpass(g, r):
    mask, mean = window_mean(g, r)
    return keep_readings(mask, mean)


def highpass(g, r):
    mask, mean = window_mean(g, r)
    return keep_readings(mask, g - mean + g[mask].mean())


def clip(g, low, high):
    mask = g != 0
    return keep_readings(mask, np.clip(g, low, high))


def clip_percentile(g, p):
    low, high = np.percentile(g[g != 0], [p, 100 - p])
    return clip(g, low, high)


def destripe_rows_median(g):
    mask = g != 0
    nan = np.where(mask, g, np.nan)
    with np.errstate(all="ignore"):
        line = np.nanmedian(nan, axis=1)
    return keep_readings(mask, g - line[:, None] + np.median(g[mask]))


def destripe_columns_mean(g):
    mask = g != 0
    nan = np.where(mask, g, np.nan)
    with np.errstate(all="ignore"):
        line = np.nanmean(nan, axis=0)
    return keep_readings(mask, g - line[None, :] + g[mask].mean())


def destagger_rows(g, k):
    out = g.copy()
    out[1::2, :] = 0
    out[1::2, k:] = g[1::2, :128 - k]
    return out


def multiply(g, f):
    mask = g != 0
    return keep_readings(mask, g * f)


def add(g, c):
    mask = g != 0
    return keep_readings(mask, g + c)


def destripe_trimmed(g, t):
    mask = g != 0
    nan = np.where(mask, g, np.nan)
    with np.errstate(all="ignore"):
        low = np.nanpercentile(nan, t, axis=1)[:, None]
        high = np.nanpercentile(nan, 100 - t, axis=1)[:, None]
        line = np.nanmedian(np.where((nan >= low) & (nan <= high), nan, np.nan), axis=1)
    x = g[mask]
    lo, hi = np.percentile(x, [t, 100 - t])
    return keep_readings(mask, g - line[:, None] + np.median(x[(x >= lo) & (x <= hi)]))


def zmt_rows_mean(g):
    mask = g != 0
    nan = np.where(mask, g, np.nan)
    with np.errstate(all="ignore"):
        line = np.nanmean(nan, axis=1)
    return keep_readings(mask, g - line[:, None])


def deslope_rows(g):
    mask = g != 0
    i = np.broadcast_to(np.arange(128.0), g.shape)
    n = mask.sum(axis=1)
    with np.errstate(all="ignore"):
        mi = np.where(mask, i, 0).sum(axis=1) / n
        mx = g.sum(axis=1) / n
        di = np.where(mask, i - mi[:, None], 0)
        slope = (di * (g - mx[:, None])).sum(axis=1) / (di * di).sum(axis=1)
    slope = np.where(n >= 2, slope, 0)
    return keep_readings(mask, g - slope[:, None] * di)


def detrend_plane(g):
    mask = g != 0
    v, h = np.nonzero(mask)
    x = g[mask]
    a = np.column_stack([np.ones_like(x), h, v])
    coef, *_ = np.linalg.lstsq(a, x, rcond=None)
    out = g.copy()
    out[mask] = x - a @ coef + x.mean()
    return keep_readings(mask, out)


def gaussian(g, s):
    mask = g != 0
    # Truncated at ceil(3S) positions, as the step; normalised by the filtered mask.
    truncate = math.ceil(3 * s) / s
    num = ndimage.gaussian_filter(g, s, mode="constant", truncate=truncate)
    den = ndimage.gaussian_filter(mask.astype(float), s, mode="constant", truncate=truncate)
    with np.errstate(all="ignore"):
        return keep_readings(mask, num / den)


def notch_rows(g, f, w):
    mask = g != 0
    nan = np.where(mask, g, np.nan)
    with np.errstate(all="ignore"):
        mean = np.nanmean(nan, axis=1)
    filled = np.where(mask, g, np.nan_to_num(mean)[:, None])
    spectrum = np.fft.rfft(filled, axis=1)
    spectrum[:, max(1, f - w):f + w + 1] = 0
    return keep_readings(mask, np.fft.irfft(spectrum, n=128, axis=1))


def five_step_recipe(g):
    g = despike(g, 3, 3)
    g = destripe_rows_median(g)
    g = destagger_rows(g, 1)
    g = highpass(g, 3)
    return clip_percentile(g, 1)


def cpu_us(fn, *args):
    """Median and fastest of 10 rounds of the CPU time per call, in microseconds."""
    calls = 1
    while True:  # enough calls for a round of about 0.1 s
        t = time.process_time()
        for _ in range(calls):
            fn(*args)
        spent = time.process_time() - t
        if spent > 0.1 or calls >= 1 << 16:
            break
        calls *= 2
    rounds = []
    for _ in range(10):
        t = time.process_time()
        for _ in range(calls):
            fn(*args)
        rounds.append((time.process_time() - t) / calls * 1e6)
    return statistics.median(rounds), min(rounds)


def main():
    whole, frac = make_survey(False), make_survey(True)
    cases = [
        ("Statistics/fractional:0", stats, whole),
        ("Statistics/fractional:1", stats, frac),
        ("StatisticsAndHistogram", stats_and_histogram, frac),
    ]
    for r in (1, 3, 10):
        cases.append((f"Despike/R:{r}", despike, frac, r, 3))
    for r in (1, 3, 10):
        cases.append((f"Highpass/R:{r}", highpass, frac, r))
    for r in (1, 3, 10):
        cases.append((f"Lowpass/R:{r}", lowpass, frac, r))
    cases += [
        ("Clip", clip, frac, 190, 230),
        ("ClipPercentile", clip_percentile, frac, 1),
        ("DestripeRowsMedian", destripe_rows_median, frac),
        ("DestripeColumnsMean", destripe_columns_mean, frac),
        ("Destagger", destagger_rows, frac, 1),
        ("Multiply", multiply, frac, 1.5),
        ("Add", add, frac, -200),
        ("FiveStepRecipe", five_step_recipe, whole),
        ("DestripeTrimmed", destripe_trimmed, frac, 10),
        ("Zmt", zmt_rows_mean, frac),
        ("Deslope", deslope_rows, frac),
        ("DetrendPlane", detrend_plane, frac),
        ("Gaussian/S:2", gaussian, frac, 2),
        ("Gaussian/S:5", gaussian, frac, 5),
        ("Notch", notch_rows, frac, 8, 1),
    ]
    print(f"numpy {np.__version__}, scipy {__import__('scipy').__version__}; CPU time per call (us)")
    print(f"{'':<28}{'median':>12}{'min':>12}")
    for name, fn, *args in cases:
        median, fastest = cpu_us(fn, *args)
        print(f"{name:<28}{median:>12.1f}{fastest:>12.1f}")


if __name__ == "__main__":
    main()
