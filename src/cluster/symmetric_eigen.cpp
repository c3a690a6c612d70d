/*
 * Computes eigenvalues and eigenvectors of real symmetric matrices in two ways. SymmetricEigen
 * works on a dense row-major copy: Tridiagonalise reduces it by Householder reflections and keeps
 * the accumulated transformation in the same buffer. TridiagonalQl then diagonalises the
 * tridiagonal form with implicit-shift QL rotations applied to that transformation, leaving the
 * eigenvectors in its columns. LargestEigenpairs needs only a matrix-vector product: it builds an
 * orthonormal Lanczos basis, projects the operator onto a small tridiagonal matrix, solves that
 * with SymmetricEigen and maps the top Ritz vectors back, enlarging the basis until the residuals
 * are small. Non-finite input or output turns into a false result.
 */
#include "cluster/symmetric_eigen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/random.h"

namespace kelvanor::cluster {

namespace {

// Householder reduction of the symmetric matrix held in v (row-major n x n) to tridiagonal form:
// d the diagonal, e the subdiagonal (e[0] unused), v the accumulated orthogonal transformation.
void Tridiagonalise(std::vector<double> &v, int n, std::vector<double> &d, std::vector<double> &e) {
  // Row-major accessor into the buffer that starts as the input matrix and ends as the orthogonal
  // transformation Q.
  auto V = [&](int i, int j) -> double & { return v[std::size_t(i) * std::size_t(n) + j]; };
  // d starts as the last row; each pass i then reduces row i against columns 0..i-1.
  for (int j = 0; j < n; ++j) d[j] = V(n - 1, j);
  for (int i = n - 1; i > 0; --i) {
    double scale = 0, h = 0;
    for (int k = 0; k < i; ++k) scale += std::fabs(d[k]);
    // A zero row needs no reflection: its subdiagonal entry is copied as is, and the row and
    // column are zeroed.
    if (scale == 0) {
      e[i] = d[i - 1];
      for (int j = 0; j < i; ++j) {
        d[j] = V(i - 1, j);
        V(i, j) = 0;
        V(j, i) = 0;
      }
    } else {
      for (int k = 0; k < i; ++k) {
        // Scaling by the row's absolute sum before squaring keeps h from overflowing or
        // underflowing.
        d[k] /= scale;
        h += d[k] * d[k];
      }
      double f = d[i - 1];
      double g = std::sqrt(h);
      // g takes the sign opposite to f so that f - g adds magnitudes instead of cancelling.
      if (f > 0) g = -g;
      e[i] = scale * g;
      h -= f * g;
      d[i - 1] = f - g;
      for (int j = 0; j < i; ++j) e[j] = 0;
      for (int j = 0; j < i; ++j) {
        f = d[j];
        V(j, i) = f;
        g = e[j] + V(j, j) * f;
        for (int k = j + 1; k <= i - 1; ++k) {
          g += V(k, j) * d[k];
          e[k] += V(k, j) * f;
        }
        e[j] = g;
      }
      f = 0;
      for (int j = 0; j < i; ++j) {
        e[j] /= h;
        f += e[j] * d[j];
      }
      const double hh = f / (h + h);
      for (int j = 0; j < i; ++j) e[j] -= hh * d[j];
      for (int j = 0; j < i; ++j) {
        f = d[j];
        g = e[j];
        for (int k = j; k <= i - 1; ++k) V(k, j) -= (f * e[k] + g * d[k]);
        d[j] = V(i - 1, j);
        V(i, j) = 0;
      }
    }
    // d[i] temporarily keeps h, the reflection's normalising factor, which the accumulation pass
    // below reads back as d[i + 1].
    d[i] = h;
  }
  // Accumulates the stored reflections into Q column by column, before d receives the final
  // diagonal.
  for (int i = 0; i < n - 1; ++i) {
    V(n - 1, i) = V(i, i);
    V(i, i) = 1;
    const double h = d[i + 1];
    if (h != 0) {
      for (int k = 0; k <= i; ++k) d[k] = V(k, i + 1) / h;
      for (int j = 0; j <= i; ++j) {
        double g = 0;
        for (int k = 0; k <= i; ++k) g += V(k, i + 1) * V(k, j);
        for (int k = 0; k <= i; ++k) V(k, j) -= g * d[k];
      }
    }
    for (int k = 0; k <= i; ++k) V(k, i + 1) = 0;
  }
  for (int j = 0; j < n; ++j) {
    d[j] = V(n - 1, j);
    V(n - 1, j) = 0;
  }
  V(n - 1, n - 1) = 1;
  e[0] = 0;
}

// The QL algorithm with implicit shifts on the tridiagonal matrix (d, e), applied to v; then the
// eigenvalues sorted ascending with their vectors. False after 30 iterations on one eigenvalue.
bool TridiagonalQl(std::vector<double> &v, int n, std::vector<double> &d, std::vector<double> &e) {
  auto V = [&](int i, int j) -> double & { return v[std::size_t(i) * std::size_t(n) + j]; };
  // Shifts the subdiagonal down so that e[i] couples rows i and i + 1, with the last entry zero.
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0;
  double f = 0, tst1 = 0;
  const double eps = std::numeric_limits<double>::epsilon();
  for (int l = 0; l < n; ++l) {
    tst1 = std::max(tst1, std::fabs(d[l]) + std::fabs(e[l]));
    int m = l;
    while (m < n - 1 && std::fabs(e[m]) > eps * tst1) ++m;
    if (m > l) {
      int iterations = 0;
      do {
        if (++iterations > 30) return false;
        double g = d[l];
        // The shift comes from the leading 2x2 block; r carries p's sign so that p + r never
        // cancels.
        double p = (d[l + 1] - g) / (2 * e[l]);
        double r = std::hypot(p, 1.0);
        if (p < 0) r = -r;
        d[l] = e[l] / (p + r);
        d[l + 1] = e[l] * (p + r);
        const double dl1 = d[l + 1];
        double h = g - d[l];
        for (int i = l + 2; i < n; ++i) d[i] -= h;
        // f accumulates every shift subtracted from the diagonal and is added back to d[l] once it
        // has converged.
        f += h;
        p = d[m];
        double c = 1, c2 = 1, c3 = 1, s = 0, s2 = 0;
        const double el1 = e[l + 1];
        // Chases the bulge upwards with plane rotations from m - 1 to l. Each rotation is also
        // applied to columns i and i + 1 of V, so the eigenvectors follow.
        for (int i = m - 1; i >= l; --i) {
          c3 = c2;
          c2 = c;
          s2 = s;
          g = c * e[i];
          h = c * p;
          r = std::hypot(p, e[i]);
          e[i + 1] = s * r;
          s = e[i] / r;
          c = p / r;
          p = c * d[i] - s * g;
          d[i + 1] = h + s * (c * g + s * d[i]);
          for (int k = 0; k < n; ++k) {
            h = V(k, i + 1);
            V(k, i + 1) = s * V(k, i) + c * h;
            V(k, i) = c * V(k, i) - s * h;
          }
        }
        p = -s * s2 * c3 * el1 * e[l] / dl1;
        e[l] = s * p;
        d[l] = c * p;
      } while (std::fabs(e[l]) > eps * tst1);
    }
    d[l] += f;
    e[l] = 0;
  }
  // Ascending, each step selecting the smallest remaining value.
  for (int i = 0; i < n - 1; ++i) {
    int k = i;
    for (int j = i + 1; j < n; ++j)
      if (d[j] < d[k]) k = j;
    // Swapping whole columns of V keeps each eigenvector with its value; for example, values 3, 1,
    // 2 end as 1, 2, 3 after two swaps.
    if (k != i) {
      std::swap(d[k], d[i]);
      for (int j = 0; j < n; ++j) std::swap(V(j, i), V(j, k));
    }
  }
  return true;
}

double Dot(const double *a, const double *b, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

bool AllFinite(const std::vector<double> &values) {
  return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

bool SymmetricEigen(const std::vector<double> &a, int n, std::vector<double> &values,
                    std::vector<double> &vectors) {
  // An empty or negative size yields no values and succeeds at once, with vectors left as a copy
  // of the input.
  values.assign(std::size_t(std::max(n, 0)), 0.0);
  vectors = a;
  if (n <= 0) return true;
  // Non-finite entries are refused before any arithmetic.
  if (!AllFinite(a)) return false;
  std::vector<double> e(std::size_t(n), 0.0);
  Tridiagonalise(vectors, n, values, e);
  return TridiagonalQl(vectors, n, values, e) && AllFinite(values);
}

bool LargestEigenpairs(const SymmetricProduct &multiply, int n, int count,
                       std::vector<double> &values, std::vector<double> &vectors) {
  values.clear();
  vectors.clear();
  // count is clipped to n; zero or negative requests return empty outputs with success.
  count = std::min(count, n);
  if (count <= 0) return true;
  const std::size_t un = std::size_t(n);
  // A fixed seed makes the start vectors depend only on the call sequence, not on the program's
  // other random numbers.
  core::RandomGenerator random(1);
  auto randomUnitVector = [&](double *q, int against) {
    // A fresh direction orthogonal to the first `against` basis vectors.
    for (int attempt = 0; attempt < 4; ++attempt) {
      for (std::size_t i = 0; i < un; ++i) q[i] = random.Next() - 0.5;
      for (int pass = 0; pass < 2; ++pass)
        for (int j = 0; j < against; ++j) {
          // q sits right after the basis vectors built so far, so stepping back (against - j)
          // blocks reaches basis vector j. The second Gram-Schmidt pass removes the overlap left
          // by rounding in the first.
          const double *qj = q - std::size_t(against - j) * un;
          const double c = Dot(qj, q, n);
          for (std::size_t i = 0; i < un; ++i) q[i] -= c * qj[i];
        }
      const double norm = std::sqrt(Dot(q, q, n));
      // A norm at or below 1e-8 means the draw lay almost inside the existing span; up to four
      // draws are tried before giving up.
      if (norm > 1e-8) {
        for (std::size_t i = 0; i < un; ++i) q[i] /= norm;
        return true;
      }
    }
    return false;
  };

  // The initial Krylov dimension is at least 40 and at least 2 count + 20, never above n. For
  // example, count 3 with n 1000 gives 40, and count 30 gives 80.
  int k = std::min(n, std::max(40, 2 * count + 20));
  for (;;) {
    // Each round rebuilds the basis from scratch with the larger k, drawing its start vector from
    // the same running generator.
    std::vector<double> basis(std::size_t(k) * un);
    std::vector<double> alpha(std::size_t(k), 0.0), beta(std::size_t(k), 0.0);
    std::vector<double> w(un);
    int steps = 0;
    bool spent = false;  // no direction is left: the basis spans the whole space
    randomUnitVector(basis.data(), 0);
    double extent = 0;
    for (int j = 0; j < k; ++j) {
      const double *q = basis.data() + std::size_t(j) * un;
      multiply(q, w.data());
      alpha[std::size_t(j)] = Dot(q, w.data(), n);
      // Full reorthogonalisation against every basis vector so far, done twice. It also removes
      // the alpha and beta components of the three-term recurrence, so w ends as the new residual
      // direction.
      for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= j; ++i) {
          const double *qi = basis.data() + std::size_t(i) * un;
          const double c = Dot(qi, w.data(), n);
          for (std::size_t t = 0; t < un; ++t) w[t] -= c * qi[t];
        }
      steps = j + 1;
      const double b = std::sqrt(Dot(w.data(), w.data(), n));
      extent = std::max({extent, std::fabs(alpha[std::size_t(j)]), b});
      if (j + 1 == k) {
        beta[std::size_t(j)] = b;
        break;
      }
      double *next = basis.data() + std::size_t(j + 1) * un;
      // A residual norm at or below 1e-12 of the largest magnitude seen marks an invariant
      // subspace; the 1e-300 floor keeps the test usable when everything so far is zero.
      if (b <= 1e-12 * std::max(extent, 1e-300)) {
        // An invariant subspace: go on in a new direction (the tridiagonal matrix splits).
        beta[std::size_t(j)] = 0;
        if (!randomUnitVector(next, j + 1)) {
          spent = true;
          break;
        }
      } else {
        beta[std::size_t(j)] = b;
        for (std::size_t t = 0; t < un; ++t) next[t] = w[t] / b;
      }
    }
    // Builds the symmetric tridiagonal projection T, of size steps, from the alpha diagonal and
    // the beta off-diagonal.
    std::vector<double> t(std::size_t(steps) * std::size_t(steps), 0.0);
    for (int i = 0; i < steps; ++i) {
      t[std::size_t(i) * std::size_t(steps) + std::size_t(i)] = alpha[std::size_t(i)];
      if (i + 1 < steps) {
        t[std::size_t(i) * std::size_t(steps) + std::size_t(i + 1)] = beta[std::size_t(i)];
        t[std::size_t(i + 1) * std::size_t(steps) + std::size_t(i)] = beta[std::size_t(i)];
      }
    }
    std::vector<double> theta, s;
    if (!SymmetricEigen(t, steps, theta, s)) return false;
    const int wanted = std::min(count, steps);
    const double lastBeta = beta[std::size_t(steps - 1)];
    double spread = 0;
    for (const double x : theta) spread = std::max(spread, std::fabs(x));
    bool converged = true;
    for (int c = 0; c < wanted; ++c) {
      // SymmetricEigen sorts ascending, so the largest Ritz values sit in the last columns.
      const int col = steps - 1 - c;
      // A Ritz pair's residual norm equals the last beta times the last component of its
      // eigenvector of T, so no further product with the operator is needed.
      const double residual =
          std::fabs(lastBeta * s[std::size_t(steps - 1) * std::size_t(steps) + std::size_t(col)]);
      if (residual > 1e-10 * std::max(spread, 1e-300)) converged = false;
    }
    // Stops when the wanted Ritz pairs have converged, the basis has reached dimension n, or no
    // new direction exists. Otherwise k doubles, capped at n, e.g. 40, 80, 160.
    if (converged || steps >= n || spent) {
      // Fewer Lanczos steps than requested pairs means the basis could not be extended far enough,
      // which is reported as a failure.
      if (wanted < count) return false;
      values.resize(std::size_t(count));
      vectors.assign(std::size_t(count) * un, 0.0);
      for (int c = 0; c < count; ++c) {
        const int col = steps - 1 - c;
        values[std::size_t(c)] = theta[std::size_t(col)];
        double *out = vectors.data() + std::size_t(c) * un;
        // Ritz vector c combines the basis with eigenvector column col of T: out is the sum over i
        // of s(i, col) times basis vector i.
        for (int i = 0; i < steps; ++i) {
          const double coefficient = s[std::size_t(i) * std::size_t(steps) + std::size_t(col)];
          const double *qi = basis.data() + std::size_t(i) * un;
          for (std::size_t r = 0; r < un; ++r) out[r] += coefficient * qi[r];
        }
      }
      return AllFinite(values) && AllFinite(vectors);
    }
    k = std::min(n, 2 * k);
  }
}

}  // namespace kelvanor::cluster
