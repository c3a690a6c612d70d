#!/usr/bin/python3
"""Row statistics of a few words of the fortune corpus (TEXT by TOPIC), computed with scipy from
per-record counts made here: the table and its memo file are read directly, and words are found
as the program's scanner finds them with letters only (a letter starts a word; letters and the
valid characters _ ' - continue it; words upper-cased).

Run by hand from this folder:  /usr/bin/python3 make_fortune_reference.py
It rewrites fortune_reference.tsv: word, tabulation (0 word frequency, 1 record occurrence),
relative (0/1), statistic index, statistic, one-tailed probability.
"""
import struct

import numpy as np
from scipy import stats

FOLDER = "../fortunes/"
WORDS = ["LOVE", "COMPUTER", "LAW", "WOMAN", "THE"]
VALID = "_'-"


def read_table():
    data = open(FOLDER + "FORTUNE.DBF", "rb").read()
    count, header, length = struct.unpack("<IHH", data[4:12])
    fields, at = [], 32
    while data[at] != 0x0D:
        name = data[at:at + 11].split(b"\0")[0].decode()
        fields.append((name, chr(data[at + 11]), data[at + 16]))
        at += 32
    memo = open(FOLDER + "FORTUNE.FPT", "rb").read()
    block = struct.unpack(">H", memo[6:8])[0]
    records = []
    for r in range(count):
        raw = data[header + r * length: header + (r + 1) * length]
        if raw[0:1] == b"*":
            continue
        values, offset = {}, 1
        for name, kind, size in fields:
            cell = raw[offset:offset + size]
            offset += size
            if kind == "M":
                number = int(cell.strip() or b"0") if size == 10 else struct.unpack("<I", cell)[0]
                text = b""
                if number:
                    start = number * block
                    text_length = struct.unpack(">I", memo[start + 4:start + 8])[0]
                    text = memo[start + 8:start + 8 + text_length]
                values[name] = text.decode("cp1252")
            else:
                values[name] = cell.decode("cp1252").strip()
        records.append(values)
    return records


def tokens(text):
    words, i = [], 0
    while i < len(text):
        if not text[i].isalpha():
            i += 1
            continue
        end = i + 1
        while end < len(text) and (text[end].isalpha() or text[end] in VALID):
            end += 1
        words.append(text[i:end].upper())
        i = end
    return words


records = read_table()
x = np.array([float(r["TOPIC"]) for r in records])
totals = []
counts = {w: [] for w in WORDS}
for r in records:
    t = tokens(r["TEXT"])
    totals.append(len(t))
    for w in WORDS:
        counts[w].append(t.count(w))
totals = np.array(totals, dtype=float)
topics = sorted(set(x))
n_c = np.array([np.sum(x == c) for c in topics], dtype=float)

lines = []
for w in WORDS:
    y = np.array(counts[w], dtype=float)
    for occurrence in (0, 1):
        values = (y > 0).astype(float) if occurrence else y
        o_c = np.array([values[x == c].sum() for c in topics])
        if occurrence:
            table = np.array([o_c, n_c - o_c])
            chi, p, _, _ = stats.chi2_contingency(table, correction=False)
            g2, pg, _, _ = stats.chi2_contingency(table, correction=False, lambda_="log-likelihood")
        else:
            expected = n_c * o_c.sum() / n_c.sum()
            chi, p = stats.power_divergence(o_c, f_exp=expected, lambda_="pearson")
            g2, pg = stats.power_divergence(o_c, f_exp=expected, lambda_="log-likelihood")
        lines.append("%s\t%d\t0\t1\t%.17g\t%.17g" % (w, occurrence, chi, p))
        lines.append("%s\t%d\t0\t2\t%.17g\t%.17g" % (w, occurrence, g2, pg))
        for relative in ((0, 1) if not occurrence else (0,)):
            yv = values / np.where(totals >= 1, totals, 1) if relative else values
            f = stats.f_oneway(*[yv[x == c] for c in topics])
            lines.append("%s\t%d\t%d\t3\t%.17g\t%.17g" % (w, occurrence, relative, f.statistic,
                                                          f.pvalue))
            tb = stats.kendalltau(x, yv, variant="b", method="asymptotic")
            lines.append("%s\t%d\t%d\t5\t%.17g\t%.17g" % (w, occurrence, relative, tb.correlation,
                                                          tb.pvalue / 2))
            rho = stats.spearmanr(x, yv)
            lines.append("%s\t%d\t%d\t11\t%.17g\t%.17g" % (w, occurrence, relative,
                                                           rho.correlation, rho.pvalue / 2))
            r = stats.pearsonr(x, yv)
            lines.append("%s\t%d\t%d\t12\t%.17g\t%.17g" % (w, occurrence, relative, r.statistic,
                                                           r.pvalue / 2))

with open("fortune_reference.tsv", "w") as out:
    out.write("\n".join(lines) + "\n")
print(len(records), "records;", sum(totals), "tokens")
