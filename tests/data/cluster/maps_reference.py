#!/usr/bin/python3
"""Independent figures for the concept maps and the correspondence analysis, made with numpy and
committed beside this script (maps_expected.txt). Run by hand: /usr/bin/python3 maps_reference.py

Scaling (fortune_jaccard.map: the "DATA.MAP" of the sample fortunes, "By record", Jaccard's
coefficient, i.e. 1 - Jaccard for the pairs i < j in row order):
  - the classical start: numpy's eigh of the doubly centred -D^2/2, the eigenvectors of the d
    algebraically largest eigenvalues, each divided by its component of largest magnitude (the
    lowest index on ties);
  - SMACOF with unit weights written with matrices (B(X) X / n), Kruskal's stress-1, the stop
    rule "from the second iteration on: the maximum reached, or the stress changed by less than
    the tolerance", the tolerance 1e-6 and at most 500 iterations;
  - a random start drawn from the 32-bit generator seed := seed * 134775813 + 1 (mod 2^32),
    value := seed / 2^32, item by item, x := value * 10 - 5;
  - RSQ: the squared Pearson correlation of the dissimilarities and the distances over the pairs
    i < j with n div 2 further (0, 0) pairs.
Lines: "mds <name> <d> <iterations> <stress> <rsq>".

Correspondence analysis: the singular value decomposition of the standardized residuals
(p_ij - r_i c_j) / sqrt(r_i c_j) (Greenacre's textbook computation, as R's ca::ca does it).
Principal inertias are the squared singular values; standard coordinates are the singular
vectors divided by the square roots of the masses. Lines:
  "ca <name> inertia <values...>", "ca <name> rows <axis> <values...>",
  "ca <name> columns <axis> <values...>" (signs as the SVD gives them; the tests compare up to
  one sign per axis, shared by rows and columns).
"""
import numpy as np


def read_map(path):
    with open(path, newline="") as f:
        lines = f.read().split("\r\n")
    n = int(lines[0])
    values = [abs(float(x)) for x in lines[1 + n:1 + n + n * (n - 1) // 2]]
    D = np.zeros((n, n))
    k = 0
    for i in range(n):
        for j in range(i + 1, n):
            D[i, j] = D[j, i] = values[k]
            k += 1
    return D


def classical(D, d):
    n = len(D)
    J = np.eye(n) - np.ones((n, n)) / n
    B = -0.5 * J @ (D ** 2) @ J
    w, v = np.linalg.eigh(B)
    order = np.argsort(w)[::-1][:d]
    X = np.zeros((n, d))
    for c, k in enumerate(order):
        vec = v[:, k]
        p = 0
        for i in range(n):
            if abs(vec[i]) > abs(vec[p]) * (1 + 1e-9):
                p = i
        X[:, c] = vec / vec[p]
    return X


def distances(X):
    diff = X[:, None, :] - X[None, :, :]
    return np.sqrt((diff ** 2).sum(axis=2))


def stress(D, X):
    iu = np.triu_indices(len(D), 1)
    dist = distances(X)[iu]
    den = (dist ** 2).sum()
    return 0.0 if den == 0 else np.sqrt(((dist - D[iu]) ** 2).sum() / den)


def guttman(D, X):
    n = len(D)
    dist = distances(X)
    with np.errstate(divide="ignore", invalid="ignore"):
        B = np.where(dist > 0, -D / dist, 0.0)
    np.fill_diagonal(B, 0.0)
    np.fill_diagonal(B, -B.sum(axis=1))
    return B @ X / n


def smacof(D, X, max_iterations=500, tolerance=1e-6):
    previous = stress(D, X)
    if max_iterations == 0:
        return X, 0, previous
    k = 0
    while True:
        k += 1
        X = guttman(D, X)
        s = stress(D, X)
        if k >= 2 and (k >= max_iterations or abs(s - previous) < tolerance):
            return X, k, s
        previous = s


def rsq(D, X):
    n = len(D)
    iu = np.triu_indices(n, 1)
    a = np.concatenate([D[iu], np.zeros(n // 2)])
    b = np.concatenate([distances(X)[iu], np.zeros(n // 2)])
    if a.std() == 0 or b.std() == 0:
        return 0.0
    return np.corrcoef(a, b)[0, 1] ** 2


def random_start(n, d, seed):
    X = np.zeros((n, d))
    for i in range(n):
        for c in range(d):
            seed = (seed * 134775813 + 1) % 2 ** 32
            X[i, c] = seed / 2 ** 32 * 10 - 5
    return X


def correspondence(F):
    F = np.asarray(F, float)
    P = F / F.sum()
    r = P.sum(axis=1)
    c = P.sum(axis=0)
    S = (P - np.outer(r, c)) / np.sqrt(np.outer(r, c))
    U, sv, Vt = np.linalg.svd(S, full_matrices=False)
    k = min(F.shape) - 1
    rows = U[:, :k] / np.sqrt(r)[:, None]
    columns = Vt.T[:, :k] / np.sqrt(c)[:, None]
    return sv[:k] ** 2, rows, columns


out = open("maps_expected.txt", "w")
D = read_map("fortune_jaccard.map")
for d in (2, 3):
    X, k, s = smacof(D, classical(D, d))
    out.write("mds classical %d %d %.17g %.17g\n" % (d, k, s, rsq(D, X)))
X, k, s = smacof(D, random_start(len(D), 2, 12345))
out.write("mds seed12345 2 %d %.17g %.17g\n" % (k, s, rsq(D, X)))
X, k, s = smacof(D, classical(D, 2), max_iterations=0)
out.write("mds classical0 2 %d %.17g %.17g\n" % (k, s, rsq(D, X)))

tables = {
    # Greenacre's smoking table: staff groups SM, JM, SE, JE, SC by none, light, medium, heavy.
    "smoking": [[4, 2, 3, 2], [4, 3, 7, 4], [25, 10, 12, 4], [18, 24, 33, 13], [10, 6, 7, 2]],
    # Two blocks that share no word and no group: a principal inertia of 1.
    "blocks": [[5, 3, 0, 0], [2, 6, 0, 0], [0, 0, 4, 1], [0, 0, 2, 7], [1, 2, 0, 0]],
}
for name, F in tables.items():
    inertia, rows, columns = correspondence(F)
    out.write("ca %s inertia %s\n" % (name, " ".join("%.17g" % v for v in inertia)))
    for axis in range(min(3, rows.shape[1])):
        out.write("ca %s rows %d %s\n" % (name, axis + 1, " ".join("%.17g" % v for v in rows[:, axis])))
        out.write("ca %s columns %d %s\n" % (name, axis + 1,
                                            " ".join("%.17g" % v for v in columns[:, axis])))
out.close()
