#!/usr/bin/python3
"""Independent figures for the clustering tests, made with scipy and committed beside it.

fortune_cosine.map is the "DATA.MAP" of the sample fortunes ("By record", cosine index): n, the
n item texts, then the n(n-1)/2 distances of the pairs i < j in row order, which is exactly
scipy's condensed distance vector. Average linkage (UPGMA) of those distances gives the merge
levels; fcluster(..., 'maxclust') gives the partition into k clusters.

Writes fortune_cosine_expected.txt:
  levels <n-1 levels, merge order, repr>
  ties <number of equal adjacent levels>
  k <k> <cluster label per item, item order>

Run by hand: /usr/bin/python3 make_expected.py
"""
import numpy as np
from scipy.cluster.hierarchy import linkage, fcluster

with open("fortune_cosine.map", newline="") as f:
    lines = f.read().split("\r\n")
n = int(lines[0])
values = np.array([float(x) for x in lines[1 + n:1 + n + n * (n - 1) // 2]])
assert len(values) == n * (n - 1) // 2
z = linkage(values, method="average")
levels = z[:, 2]
with open("fortune_cosine_expected.txt", "w") as out:
    out.write("levels " + " ".join(repr(float(v)) for v in levels) + "\n")
    out.write("ties %d\n" % int(np.sum(np.diff(np.sort(levels)) == 0)))
    for k in (2, 4, 10, 30):
        labels = fcluster(z, k, criterion="maxclust")
        out.write("k %d " % k + " ".join(str(int(c)) for c in labels) + "\n")
