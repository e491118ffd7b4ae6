#!/usr/bin/env python3
"""Writes the demonstration survey: 88 lines of 88 earth-resistance readings made from a
formula, the foundations of a small building and a long wall (higher readings), a few filled
pits (lower readings), over a gentle background with some noise and one stray spike. At 88 by
88 readings the whole survey fits the 3-D plot's 8000 points.

    python3 scripts/demo-survey.py > tests/data/demo-survey.txt

The readings are whole numbers from 1 to 511, so that the program keeps them as they are
after a download, and the noise comes from a fixed generator, so the file never changes.
"""
import math
import sys

SIZE = 88


class Noise:
    """A small linear congruential generator: the same numbers on every Python."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) % 2**32
        return self.state / 2**32 * 2 - 1  # -1 to 1


def segment_distance(h, v, a, b):
    """Distance from (h, v) to the segment a-b."""
    (h1, v1), (h2, v2) = a, b
    dh, dv = h2 - h1, v2 - v1
    t = max(0.0, min(1.0, ((h - h1) * dh + (v - v1) * dv) / (dh * dh + dv * dv)))
    return math.hypot(h - (h1 + t * dh), v - (v1 + t * dv))


# Buried walls as (from, to, extra reading at the wall's middle).
BUILDING = [(6, 6), (38, 6), (38, 32), (6, 32)]
WALLS = [(BUILDING[i], BUILDING[(i + 1) % 4], 11.0) for i in range(4)]
WALLS += [((22, 6), (22, 32), 8.0), ((50, 6), (82, 70), 9.0)]
# Filled pits as (h, v, radius, reading taken away at the middle).
PITS = [(12, 13, 2.5, 7.0), (64, 22, 3.0, 9.0), (26, 64, 3.5, 8.0), (70, 78, 3.0, 7.0), (12, 50, 2.5, 6.0)]
SPIKE = (40, 70, 480)  # (h, v, reading): one reading the logger got wrong


def reading(h, v, noise):
    x = 18 + 2.5 * math.sin(2 * math.pi * h / 100 + 0.6) + 2.0 * math.cos(2 * math.pi * v / 75)
    x += 0.03 * (h - v)
    # The strongest wall at a place counts, so that corners do not add up.
    x += max(height * math.exp(-((segment_distance(h, v, a, b) / 1.6) ** 2)) for a, b, height in WALLS)
    for ph, pv, radius, depth in PITS:
        x -= depth * math.exp(-(math.hypot(h - ph, v - pv) / radius) ** 2)
    x += noise.next()
    return min(511, max(1, math.floor(x + 0.5)))


def main():
    noise = Noise(20261213)
    lines = []
    for v in range(SIZE):
        row = [reading(h, v, noise) for h in range(SIZE)]
        if v == SPIKE[1]:
            row[SPIKE[0]] = SPIKE[2]
        lines.append(",".join(str(r) for r in row))
    sys.stdout.buffer.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


if __name__ == "__main__":
    main()
