#!/usr/bin/python3
"""Row statistics of a few words of the Austen corpus (TEXT by CHAPTER and by BOOK), computed with
scipy from per-record counts made here, with the table reader and tokenizer of
make_fortune_reference.py. Deleted records are not read; CHAPTER 0 (the front matter before the
first chapter heading) is that variable's declared missing value, so those records are no cases
of the table by CHAPTER (they are cases of the table by BOOK).

Run by hand from this folder:  /usr/bin/python3 make_austen_reference.py
It rewrites austen_reference.tsv: variable, word, tabulation (0 word frequency, 1 record
occurrence), relative (0/1), statistic index, statistic, one-tailed probability.
"""
import numpy as np
from scipy import stats

source = open("make_fortune_reference.py").read().split("records = read_table()")[0]
exec(source.replace('"../fortunes/"', '"../austen/"').replace("FORTUNE.", "AUSTEN."))

WORDS = ["ELIZABETH", "LOVE", "THE", "MONEY", "SISTER"]
records = read_table()
lines = []
for variable in ("CHAPTER", "BOOK"):
    cases = [r for r in records if variable != "CHAPTER" or float(r["CHAPTER"]) != 0]
    x = np.array([float(r[variable]) for r in cases])
    words = [tokens(r["TEXT"]) for r in cases]
    totals = np.array([len(t) for t in words], dtype=float)
    groups = sorted(set(x))
    n_c = np.array([np.sum(x == c) for c in groups], dtype=float)
    for w in WORDS:
        y = np.array([t.count(w) for t in words], dtype=float)
        for occurrence in (0, 1):
            values = (y > 0).astype(float) if occurrence else y
            o_c = np.array([values[x == c].sum() for c in groups])
            if occurrence:
                table = np.array([o_c, n_c - o_c])
                chi, p, _, _ = stats.chi2_contingency(table, correction=False)
                g2, pg, _, _ = stats.chi2_contingency(table, correction=False,
                                                      lambda_="log-likelihood")
            else:
                expected = n_c * o_c.sum() / n_c.sum()
                chi, p = stats.power_divergence(o_c, f_exp=expected, lambda_="pearson")
                g2, pg = stats.power_divergence(o_c, f_exp=expected, lambda_="log-likelihood")
            head = "%s\t%s\t%d" % (variable, w, occurrence)
            lines.append("%s\t0\t1\t%.17g\t%.17g" % (head, chi, p))
            lines.append("%s\t0\t2\t%.17g\t%.17g" % (head, g2, pg))
            for relative in ((0, 1) if not occurrence else (0,)):
                yv = values / np.where(totals >= 1, totals, 1) if relative else values
                f = stats.f_oneway(*[yv[x == c] for c in groups])
                lines.append("%s\t%d\t3\t%.17g\t%.17g" % (head, relative, f.statistic, f.pvalue))
                tb = stats.kendalltau(x, yv, variant="b", method="asymptotic")
                lines.append("%s\t%d\t5\t%.17g\t%.17g" % (head, relative, tb.correlation,
                                                          tb.pvalue / 2))
                rho = stats.spearmanr(x, yv)
                lines.append("%s\t%d\t11\t%.17g\t%.17g" % (head, relative, rho.correlation,
                                                           rho.pvalue / 2))
                r = stats.pearsonr(x, yv)
                lines.append("%s\t%d\t12\t%.17g\t%.17g" % (head, relative, r.statistic,
                                                           r.pvalue / 2))

with open("austen_reference.tsv", "w") as out:
    out.write("\n".join(lines) + "\n")
print(len(records), "records;", len(lines), "lines")
