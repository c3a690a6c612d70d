#!/usr/bin/python3
"""Reference values of the probability routines, computed with scipy.special (double precision,
relative error near 1e-15 over these ranges).

Run by hand from this folder:  /usr/bin/python3 make_probability_reference.py
It rewrites probability_reference.tsv (routine, arguments, value); the tests only read it.
"""
import math

from scipy import special

rows = []

def add(routine, args, value):
    rows.append("\t".join([routine] + [repr(float(a)) for a in args] + ["%.17g" % float(value)]))

for x in [0.5, 1, 1.5, 2.5, 10, 33.3, 100, 1e4, 1e6]:
    add("LogGamma", [x], special.gammaln(x))

# Chi-square upper tails over the range the crosstab reaches, with points near the median where
# a fixed number of series terms falls short for large df.
for df in [1, 2, 3, 5, 10, 42, 100, 800, 1200, 2000, 4999, 10000, 1000000, 2000000]:
    xs = {0.0, 0.5 * df, df - 0.7, df * 1.0, df + 2 * math.sqrt(df), 3 * df + 100}
    for x in sorted(xs):
        add("ChiSquareProbability", [x, df], 1.0 if x <= 0 else special.gammaincc(df / 2.0, x / 2.0))

for df1 in [1, 2, 4, 42, 255]:
    for df2 in [1, 3, 10, 100, 1000, 1000000]:
        for f in [0.2, 1.0, 3.0, 20.0, 1000.0]:
            p = special.betainc(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * f))
            add("FProbability", [df1, df2, f], p)

for df in [1, 2, 5, 30, 1000, 1000000]:
    for t in [0.0, 0.1, 1.0, 2.5, 10.0, 100.0]:
        p = 0.5 * special.betainc(df / 2.0, 0.5, df / (df + t * t))
        add("TProbability", [df, t], p)

for z in [0.0, 0.3, 1.0, 1.959964, 3.0, 5.0, 10.0, 40.0]:
    add("NormalTail", [z], special.ndtr(-z))

with open("probability_reference.tsv", "w") as out:
    out.write("\n".join(rows) + "\n")
