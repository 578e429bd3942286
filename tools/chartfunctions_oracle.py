#!/usr/bin/env python3
"""Writes tests/data/chartfunctions.txt: the points of the derived series' functions over short
sources with nulls, computed with numpy (convolutions, shifts and polyfit), as an oracle for the
chart functions. Run by hand when the cases change (it needs python3-numpy, which the
tests themselves do not: they read the written file).

What the functions mean (point i of a derived series stands at item i of its source; a null
source point counts for nothing; a point without a value is null):
  cumulative       the sum of the source's values up to and with point i.
  average          period 0: the mean of every value, on every point; period P: the mean of
                   each group of P points, on each point of the group (the last group may be
                   shorter).
  moving average   for each window of P points (P at least 1) that lies within the source, the
                   mean of its values, on the window's first, middle (first + (P - 1) div 2) or
                   last point as aligned; a window without values gives nothing.
  momentum         P is the option's period + 1: for each window of P points, its last value less
                   its first, on the aligned point; both must have a value.
  trend            the least-squares line through the values, on every point.
  curve fitting    the least-squares polynomial of degree 3 (less when there are fewer values:
                   degree = values - 1), on every point.

Each line: kind period align | source | expected; values separated by blanks, 'n' for null.
"""
import os

import numpy as np

N = None
SOURCES = [
    [3, 6, 9, 12],
    [1, 2, N, 4, 8, N, N, 5],
    [2.5, -1, 7, 0, 3.25, N, 11, -4, 6, 9, 1.5],
    [N, N, 4],
    [N, N],
    [5],
    [1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144],
    [0.1, 0.3, N, N, N, 0.2, 0.9, 0.4, N, 0.8, 0.7, 0.6, 0.5, 0.3, 0.2],
]
ALIGNS = ["fpaFirst", "fpaCenter", "fpaLast"]


def arrays(source):
    mask = np.array([v is not None for v in source], dtype=bool)
    values = np.array([0.0 if v is None else float(v) for v in source])
    return values, mask


def aligned(align, first, last):
    return {"fpaFirst": first, "fpaLast": last, "fpaCenter": first + (last - first) // 2}[align]


def cumulative(source):
    values, mask = arrays(source)
    sums = np.cumsum(values)
    return [float(s) if m else None for s, m in zip(sums, mask)]


def average(source, period):
    values, mask = arrays(source)
    n = len(source)
    group = max(1, n) if period <= 0 else period
    out = [None] * n
    for first in range(0, n, group):
        part = slice(first, min(n, first + group))
        if mask[part].any():
            mean = float(values[part][mask[part]].mean())
            for i in range(part.start, part.stop):
                out[i] = mean
    return out


def moving_average(source, period, align):
    values, mask = arrays(source)
    n, p = len(source), max(1, period)
    out = [None] * n
    if n < p:
        return out
    window = np.ones(p)
    sums = np.convolve(values, window, mode="valid")
    counts = np.convolve(mask.astype(float), window, mode="valid")
    for first, (s, c) in enumerate(zip(sums, counts)):
        if c > 0:
            out[aligned(align, first, first + p - 1)] = float(s / c)
    return out


def momentum(source, period, align):
    values, mask = arrays(source)
    n, p = len(source), max(1, period + 1)
    out = [None] * n
    if n < p:
        return out
    differences = values[p - 1:] - values[: n - p + 1]
    both = mask[p - 1:] & mask[: n - p + 1]
    for first, (d, ok) in enumerate(zip(differences, both)):
        if ok:
            out[aligned(align, first, first + p - 1)] = float(d)
    return out


def fit(source, degree):
    values, mask = arrays(source)
    xs = np.nonzero(mask)[0].astype(float)
    if len(xs) == 0:
        return [None] * len(source)
    coefficients = np.polyfit(xs, values[mask], min(degree, len(xs) - 1))
    return [float(v) for v in np.polyval(coefficients, np.arange(len(source), dtype=float))]


def text(points):
    return " ".join("n" if v is None else repr(float(v)) for v in points)


def main():
    lines = [
        "# Written by tools/chartfunctions_oracle.py (numpy " + np.__version__ + "): kind period align | source | expected.",
    ]

    def add(kind, period, align, source, expected):
        lines.append(f"{kind} {period} {align} | {text(source)} | {text(expected)}")

    for source in SOURCES:
        add("skCumulative", 0, "fpaLast", source, cumulative(source))
        for period in (0, 2, 3, 5):
            add("skAverage", period, "fpaLast", source, average(source, period))
        for period in (1, 2, 3, 4):
            for align in ALIGNS:
                add("skMovingAverage", period, align, source, moving_average(source, period, align))
        for period in (0, 1, 3):
            for align in ALIGNS:
                add("skMomentum", period, align, source, momentum(source, period, align))
        add("skTrend", 0, "fpaLast", source, fit(source, 1))
        add("skCurveFitting", 0, "fpaLast", source, fit(source, 3))
    path = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "chartfunctions.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
