"""The flat count and the cross-tab with chi-square of bench_zizuzoz_large
with numpy, on the same loaded answers: each question a raw int16 file of
rows x columns cells (a response's 0-based position, negative for none).

    numpy_counts.py FOLDER ROWS RUNS

FOLDER holds Q1.bin (single, 1 column), Q2.bin (single) and Q31.bin (multiple)
and counts.txt ("name columns responses" a line). Prints the median time of
RUNS runs of each, and the figures for the benchmark to check against its own.
"""
import sys
import time

import numpy as np


def load(folder, name, rows, shapes):
    columns, responses = shapes[name]
    cells = np.fromfile(f"{folder}/{name}.bin", dtype=np.int16).reshape(rows, columns)
    return cells, responses


def flat(q1, n):
    codes = q1[:, 0]
    shown = (codes >= 0) & (codes < n)
    counts = np.bincount(codes[shown], minlength=n)
    return counts, int(shown.sum()), q1.shape[0]


def cross(a_cells, nA, b_cells, nB):
    a = a_cells[:, 0]
    shown_b = (b_cells >= 0) & (b_cells < nB)
    rows = (a >= 0) & (a < nA) & shown_b.any(axis=1)
    pairs = np.zeros(nA * nB, dtype=np.int64)
    for j in range(b_cells.shape[1]):
        m = rows & shown_b[:, j]
        pairs += np.bincount(a[m].astype(np.int64) * nB + b_cells[m, j], minlength=nA * nB)
    pairs = pairs.reshape(nA, nB)
    # Zizuzoz's margins of a multiple: a line counts each respondent once,
    # a column each mention.
    line_totals = np.bincount(a[rows], minlength=nA).astype(np.float64)
    column_totals = pairs.sum(axis=0).astype(np.float64)
    total = float(rows.sum())
    expected = np.outer(line_totals, column_totals) / total
    counted = pairs.astype(np.float64)
    positive = expected > 0
    chi = float((((expected - counted) ** 2)[positive] / expected[positive]).sum())
    return pairs, chi


def median_ms(f, runs):
    times = []
    result = None
    for _ in range(runs):
        t0 = time.perf_counter()
        result = f()
        times.append((time.perf_counter() - t0) * 1000)
    return sorted(times)[len(times) // 2], result


def main():
    folder, rows, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    shapes = {}
    for line in open(f"{folder}/counts.txt"):
        name, columns, responses = line.split()
        shapes[name] = (int(columns), int(responses))
    q1, n1 = load(folder, "Q1", rows, shapes)
    q2, n2 = load(folder, "Q2", rows, shapes)
    q31, n31 = load(folder, "Q31", rows, shapes)
    flat_ms, (counts, base, total) = median_ms(lambda: flat(q1, n1), runs)
    cross_ms, (pairs, chi) = median_ms(lambda: cross(q2, n2, q31, n31), runs)
    print(f"time flat {flat_ms:.3f} cross {cross_ms:.3f}")
    print("flat " + " ".join(str(int(c)) for c in counts) + f" base {base} total {total}")
    print(f"pairs {int(pairs.sum())} chi {chi!r}")


if __name__ == "__main__":
    main()
