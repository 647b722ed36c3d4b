#!/usr/bin/env python3
"""Iterative proportional fitting with numpy over the codes and margins
bench_zizuzoz_weighting --write=PATH leaves: PATH holds N rows of four int16
codes (-5: no answer), PATH.txt "N T C" then C lines "q popq popr k t_0 ..
t_k-1" (absolute totals; popq -1: everybody). Interviews of a margin's
population without an answer weigh 0. Prints the fitting's seconds (after
the codes are read) and the same digest as the benchmark."""
import sys
import time

import numpy as np


def main():
    path = sys.argv[1]
    with open(path + ".txt") as f:
        words = f.read().split()
    n, total, count = int(words[0]), float(words[1]), int(words[2])
    at = 3
    margins = []
    for _ in range(count):
        q, popq, popr, k = (int(x) for x in words[at:at + 4])
        targets = np.array([float(x) for x in words[at + 4:at + 4 + k]])
        at += 4 + k
        margins.append((q, popq, popr, targets))
    codes = np.fromfile(path, dtype=np.int16).reshape(n, 4)

    start = time.perf_counter()
    w = np.full(n, total / n)
    prepared = []
    for q, popq, popr, targets in margins:
        inside = np.ones(n, bool) if popq < 0 else codes[:, popq] == popr
        answer = codes[:, q]
        w[inside & (answer < 0)] = 0
        rows = np.nonzero(inside & (answer >= 0))[0]
        prepared.append((rows, answer[rows].astype(np.intp), targets))
    for _sweep in range(1000):
        largest = 0.0
        for rows, cells, targets in prepared:
            observed = np.bincount(cells, weights=w[rows], minlength=len(targets))
            factor = np.divide(targets, observed, out=np.ones_like(targets), where=observed > 0)
            largest = max(largest, float(np.max(np.abs(factor[observed > 0] - 1))))
            w[rows] *= factor[cells]
        if largest < 1e-10:
            break
    seconds = time.perf_counter() - start
    print("numpy fitting %.3f s, %d sweeps" % (seconds, _sweep + 1))
    print("weights: sum %.10g, sum of squares %.10g" % (w.sum(), (w * w).sum()))


main()
