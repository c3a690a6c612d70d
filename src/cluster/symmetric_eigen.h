#pragma once

// Eigenpairs of real symmetric matrices, for the classical start of the scaling maps and the
// correspondence analysis. Both solvers return their eigenpairs to full precision or report a
// failure; neither ever hands back unconverged vectors as a result.

#include <functional>
#include <vector>

namespace kelvanor::cluster {

// All eigenpairs of the symmetric n x n matrix `a` (row-major; only its values are read):
// Householder reduction to tridiagonal form, then the QL algorithm with implicit shifts.
// On success `values` holds the eigenvalues in ascending order and `vectors` (row-major n x n)
// the matching unit eigenvectors in its columns. False when an eigenvalue needs more than 30
// QL iterations (the outputs are then unspecified).
bool SymmetricEigen(const std::vector<double> &a, int n, std::vector<double> &values,
                    std::vector<double> &vectors);

// The `count` algebraically largest eigenpairs of a symmetric n x n operator given by its
// product `multiply(x, y)` (y := A x): Lanczos with full reorthogonalisation, the Krylov space
// doubled until the Ritz pairs' residuals are below 1e-10 of the spectrum's extent (at n it is
// exact). Costs O(n^2) per step for a dense operator. `values` come largest first; `vectors` holds
// eigenvector k in elements [k*n, (k+1)*n). The start vector is drawn from a generator of its own,
// so that the result does not depend on the program's random numbers. False on failure.
using SymmetricProduct = std::function<void(const double *x, double *y)>;
bool LargestEigenpairs(const SymmetricProduct &multiply, int n, int count,
                       std::vector<double> &values, std::vector<double> &vectors);

}  // namespace kelvanor::cluster
