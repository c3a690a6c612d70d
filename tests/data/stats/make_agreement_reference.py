#!/usr/bin/python3
"""Agreement measures computed independently of the program, in two parts.

1. "relation" lines: two coders' values on small case sets. Krippendorff's alpha with the interval
   metric over the category positions (the values seen by either coder, ascending, numbered
   1..q), computed from the coincidence matrix as Krippendorff defines it, and Lin's concordance
   correlation of the positions. For two coders and N_o units the agreement coefficients R and
   r-bar are then R = 1 - (2 N_o / (2 N_o - 1)) (1 - alpha) and r-bar = Lin's coefficient.
   Line: relation, name, R, r-bar, alpha, concordance, coder 1 values, coder 2 values (commas).

2. "fortune" lines: FORTUNE.DBF with TEXT and SOURCE as two coders, the per-record counts of a
   few words made by the tokenizer of make_fortune_reference.py (the table and memo read
   directly). Line: fortune, word, tabulation (0 word frequency, 1 record occurrence), measure
   index (1 Pct Agreement .. 8 Intraclass r), value. Each measure from its textbook form:
   percent agreement, Cohen's kappa and Scott's pi from the confusion matrix over one shared
   category list, Brennan and Prediger's free-marginal kappa, R and r-bar by the relations above,
   free (ordinal) against independent uniform categories, and Shrout and Fleiss's ICC(3,1) from
   the two-way analysis of variance.

Run by hand from this folder:  /usr/bin/python3 make_agreement_reference.py
It rewrites agreement_reference.tsv.
"""
import numpy as np

source = open("make_fortune_reference.py").read()
exec(source.split("records = read_table()")[0])  # read_table() and tokens()


def positions(a, b):
    categories = np.unique(np.concatenate([a, b]))
    return (np.searchsorted(categories, a) + 1.0, np.searchsorted(categories, b) + 1.0,
            len(categories))


def alpha_interval(a, b):
    # Coincidence matrix of the pairable values: every unit of two values adds both orders.
    ja, jb, q = positions(a, b)
    o = np.zeros((q, q))
    for x, y in zip(ja.astype(int) - 1, jb.astype(int) - 1):
        o[x, y] += 1
        o[y, x] += 1
    n_c = o.sum(axis=1)
    n = n_c.sum()
    grid = np.arange(1, q + 1, dtype=float)
    delta = (grid[:, None] - grid[None, :]) ** 2
    observed = (o * delta).sum() / n
    expected = (np.outer(n_c, n_c) * delta).sum() / (n * (n - 1))
    return 1 - observed / expected


def concordance(a, b):
    x, y, _ = positions(a, b)
    sxy = np.mean((x - x.mean()) * (y - y.mean()))
    return 2 * sxy / (x.var() + y.var() + (x.mean() - y.mean()) ** 2)


def r_from_alpha(a, b):
    n = len(a)
    return 1 - (2.0 * n / (2.0 * n - 1)) * (1 - alpha_interval(a, b))


def nominal(a, b):
    ja, jb, q = positions(a, b)
    table = np.zeros((q, q))
    for x, y in zip(ja.astype(int) - 1, jb.astype(int) - 1):
        table[x, y] += 1
    p = table / table.sum()
    po = np.trace(p)
    rows, columns = p.sum(axis=1), p.sum(axis=0)
    kappa = (po - rows @ columns) / (1 - rows @ columns)
    pooled = (rows + columns) / 2
    pi = (po - pooled @ pooled) / (1 - pooled @ pooled)
    free = (po - 1.0 / q) / (1 - 1.0 / q)
    return po, kappa, pi, free


def free_ordinal(a, b):
    ja, jb, q = positions(a, b)
    grid = np.arange(1, q + 1, dtype=float)
    uniform = np.mean((grid[:, None] - grid[None, :]) ** 2)  # two independent uniform positions
    return 1 - np.mean((ja - jb) ** 2) / uniform


def icc31(table):
    n, k = table.shape
    grand = table.mean()
    ss_rows = k * ((table.mean(axis=1) - grand) ** 2).sum()
    ss_columns = n * ((table.mean(axis=0) - grand) ** 2).sum()
    ss_error = ((table - grand) ** 2).sum() - ss_rows - ss_columns
    ms_rows = ss_rows / (n - 1)
    ms_error = ss_error / ((n - 1) * (k - 1))
    return (ms_rows - ms_error) / (ms_rows + (k - 1) * ms_error)


lines = []

rng = np.random.default_rng(15)
sets = {
    "ordinal": ([1, 2, 3, 3, 2, 1, 4, 1, 2, 5, 0, 0, 0],
                [1, 2, 3, 4, 2, 2, 4, 1, 3, 5, 0, 0, 1]),
    "gaps": ([0, 2, 5, 9, 9, 2, 0, 0, 5, 2, 0, 0],
             [0, 5, 5, 9, 2, 2, 0, 9, 5, 0, 0, 0]),
    "negative": ([-3, 0, 2, 2, -3, 0, 0, 1.5, 0, 0],
                 [-3, 2, 2, 0, -3, 0, 1.5, 1.5, 0, 0]),
    "random": (list(rng.choice([0, 0, 0, 1, 2, 3, 7, 12], 300)),
               list(rng.choice([0, 0, 1, 2, 3, 7], 300))),
}
for name, (a, b) in sets.items():
    a, b = np.array(a, dtype=float), np.array(b, dtype=float)
    lines.append("relation\t%s\t%.17g\t%.17g\t%.17g\t%.17g\t%s\t%s" % (
        name, r_from_alpha(a, b), concordance(a, b), alpha_interval(a, b), concordance(a, b),
        ",".join("%g" % v for v in a), ",".join("%g" % v for v in b)))

WORDS = ["THE", "LARRY", "STARDATE", "TAO", "LOVE"]
records = read_table()
text = [tokens(r["TEXT"]) for r in records]
source = [tokens(r["SOURCE"]) for r in records]
for w in WORDS:
    a = np.array([t.count(w) for t in text], dtype=float)
    b = np.array([s.count(w) for s in source], dtype=float)
    for occurrence in (0, 1):
        x, y = ((a > 0).astype(float), (b > 0).astype(float)) if occurrence else (a, b)
        po, kappa, pi, free = nominal(x, y)
        values = [po * 100, kappa, pi, free, r_from_alpha(x, y), concordance(x, y),
                  free_ordinal(x, y), icc31(np.column_stack([x, y]))]
        for index, value in enumerate(values, start=1):
            lines.append("fortune\t%s\t%d\t%d\t%.17g" % (w, occurrence, index, value))

with open("agreement_reference.tsv", "w") as out:
    out.write("\n".join(lines) + "\n")
print(len(records), "records;", len(lines), "lines")
