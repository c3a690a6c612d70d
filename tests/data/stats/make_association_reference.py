#!/usr/bin/python3
"""Reference values of the row statistics on small case sets, computed with scipy.

Run by hand from this folder:  /usr/bin/python3 make_association_reference.py
It rewrites association_reference.tsv; the tests only read it. Each case set is written as
  set <name>
  x <x of every case>
  y <y of every case>
then one line per statistic: <index> <statistic> <one-tailed probability> ("-" for none).
Indexes: 1 chi-square, 2 likelihood ratio (both as goodness of fit of the summed y to the column
case counts, and as 101/102 for the 2 x k table of records with and without the item), 3 F,
5 tau-b, 6 tau-c, 9 Somers' Dyx, 11 Spearman's rho, 12 Pearson's r.
"""
import random

import numpy as np
from scipy import stats

random.seed(20261215)
sets = []

def add_set(name, x, y):
    sets.append((name, list(x), list(y)))

# Heavy ties: few x values, counts with many zeros.
for n, k, top in [(12, 3, 3), (40, 4, 5), (200, 6, 4), (1000, 20, 6)]:
    x = [random.randint(1, k) * 1.5 for _ in range(n)]
    y = [max(0, random.randint(-top, top)) for _ in range(n)]
    add_set("ties%d" % n, x, y)
# Negative values of x and y, decimals.
x = [random.choice([-2.5, -1, 0.25, 900000, 1000000.75]) for _ in range(60)]
y = [random.choice([0, 0, 0, 1, 2, -1, 3]) for _ in range(60)]
add_set("negative", x, y)
# Presence only (y 0 or 1).
x = [random.randint(1, 5) for _ in range(80)]
y = [1 if random.random() < 0.2 + 0.1 * xi else 0 for xi in x]
add_set("presence", x, y)

lines = []
for name, x, y in sets:
    lines.append("set\t" + name)
    lines.append("x\t" + "\t".join(repr(float(v)) for v in x))
    lines.append("y\t" + "\t".join(repr(float(v)) for v in y))
    xs = sorted(set(x))
    n_c = np.array([sum(1 for v in x if v == c) for c in xs], dtype=float)
    o_c = np.array([sum(yv for xv, yv in zip(x, y) if xv == c) for c in xs], dtype=float)
    present = np.array([sum(1 for xv, yv in zip(x, y) if xv == c and yv != 0) for c in xs],
                       dtype=float)
    def out(index, statistic, p):
        lines.append("%d\t%.17g\t%s" % (index, statistic, "-" if p is None else "%.17g" % p))
    if min(y) >= 0 and o_c.sum() >= 1:
        expected = n_c * o_c.sum() / n_c.sum()
        chi = stats.power_divergence(o_c, f_exp=expected, lambda_="pearson")
        g2 = stats.power_divergence(o_c, f_exp=expected, lambda_="log-likelihood")
        out(1, chi.statistic, chi.pvalue)
        out(2, g2.statistic, g2.pvalue)
    table = np.array([present, n_c - present])
    chi, p, _, _ = stats.chi2_contingency(table, correction=False)
    out(101, chi, p)
    g2, p, _, _ = stats.chi2_contingency(table, correction=False, lambda_="log-likelihood")
    out(102, g2, p)
    groups = [[yv for xv, yv in zip(x, y) if xv == c] for c in xs]
    f = stats.f_oneway(*groups)
    out(3, f.statistic, f.pvalue)
    tb = stats.kendalltau(x, y, variant="b", method="asymptotic")
    out(5, tb.correlation, tb.pvalue / 2)
    tc = stats.kendalltau(x, y, variant="c", method="asymptotic")
    out(6, tc.correlation, tc.pvalue / 2)
    out(9, stats.somersd(x, y).statistic, tb.pvalue / 2)
    rho = stats.spearmanr(x, y)
    out(11, rho.correlation, rho.pvalue / 2)
    r = stats.pearsonr(x, y)
    out(12, r.statistic, r.pvalue / 2)

with open("association_reference.tsv", "w") as f:
    f.write("\n".join(lines) + "\n")
