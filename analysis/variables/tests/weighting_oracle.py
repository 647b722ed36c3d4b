#!/usr/bin/env python3
"""Plain iterative proportional fitting, written from the rules of raking.

Input (stdin): "N T Q C", then N lines "code_1 .. code_Q w0" (-5: no answer),
then C constraint lines "q popq popr t_0 .. t_k": the weighted count of each
response of question q among the interviews whose answer to popq is popr
(popq -1: everybody) must be t_j; interviews of that population without an
answer to q weigh 0. w0 are the starting weights, already scaled to T.
Output: the N weights, one a line.

Interviews with the same answers are fitted as one cell (each weight is its
start times the cell's factor), so the fit is exact and fast.
"""
import sys


def main():
    data = sys.stdin.read().split()
    pos = 0

    def take():
        nonlocal pos
        pos += 1
        return data[pos - 1]

    n, _total, q, c = int(take()), float(take()), int(take()), int(take())
    rows, starts = [], []
    for _ in range(n):
        rows.append(tuple(int(take()) for _ in range(q)))
        starts.append(float(take()))
    constraints = []
    for _ in range(c):
        question, popq, popr = int(take()), int(take()), int(take())
        k = int(take())
        constraints.append((question, popq, popr, [float(take()) for _ in range(k)]))

    cells = {}
    for r, w0 in zip(rows, starts):
        cells[r] = cells.get(r, 0.0) + w0
    factor = {r: 1.0 for r in cells}
    for _sweep in range(20000):
        largest = 0.0
        for question, popq, popr, targets in constraints:
            members = [r for r in cells if popq < 0 or r[popq] == popr]
            observed = [0.0] * len(targets)
            for r in members:
                if r[question] < 0:
                    factor[r] = 0.0
                else:
                    observed[r[question]] += cells[r] * factor[r]
            for r in members:
                j = r[question]
                if j < 0 or observed[j] == 0:
                    continue
                f = targets[j] / observed[j]
                largest = max(largest, abs(f - 1))
                factor[r] *= f
        if largest < 1e-14:
            break
    out = sys.stdout
    for r, w0 in zip(rows, starts):
        out.write("%.17g\n" % (w0 * factor[r]))


main()
