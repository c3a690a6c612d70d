# Independent figures for the classical start of the concept maps, made with R's cmdscale and
# committed beside it (classical_expected.txt). Run by hand: Rscript classical_reference.R
#
# cmdscale returns the eigenvectors of the doubly centred -D^2/2 scaled by the square roots of
# their eigenvalues; the map's start uses the unscaled eigenvectors with the component of largest
# magnitude (lowest index on ties) set to 1, so the points are divided by sqrt(eigenvalue) and
# then by that component.
#
# Each case writes:  case <name> <n> <d>, the line "D" with the n(n-1)/2 dissimilarities of the
# pairs i < j in row order, "eig" with all n eigenvalues largest first, then one "x" line per item.

scaled <- function(points, eig) {
  for (c in seq_len(ncol(points))) {
    v <- points[, c] / sqrt(eig[c])
    p <- 1
    for (i in seq_along(v)) if (abs(v[i]) > abs(v[p]) * (1 + 1e-9)) p <- i
    points[, c] <- v / v[p]
  }
  points
}

out <- file("classical_expected.txt", "w")
write_case <- function(name, D, k) {
  n <- nrow(D)
  fit <- cmdscale(as.dist(D), k = k, eig = TRUE)
  x <- scaled(fit$points, fit$eig)
  upper <- c()
  for (i in 1:(n - 1)) for (j in (i + 1):n) upper <- c(upper, D[i, j])
  writeLines(sprintf("case %s %d %d", name, n, k), out)
  writeLines(paste(c("D", sprintf("%.17g", upper)), collapse = " "), out)
  writeLines(paste(c("eig", sprintf("%.17g", fit$eig)), collapse = " "), out)
  for (i in 1:n) writeLines(paste(c("x", sprintf("%.17g", x[i, ])), collapse = " "), out)
}

# An irregular planar configuration: its distances are Euclidean, two positive eigenvalues.
planar <- matrix(c(0, 0, 4, 0, 5, 2, 1, 3, -2, 1, 2.5, -1.5), ncol = 2, byrow = TRUE)
write_case("planar", as.matrix(dist(planar)), 2)
# A rectangle's corners (3 by 1).
rectangle <- matrix(c(0, 0, 3, 0, 3, 1, 0, 1), ncol = 2, byrow = TRUE)
write_case("rectangle", as.matrix(dist(rectangle)), 2)
# A regular pentagon: a double eigenvalue (only the eigenvalues are compared).
angles <- 2 * pi * (0:4) / 5
write_case("pentagon", as.matrix(dist(cbind(cos(angles), sin(angles)))), 2)
# Not Euclidean: B has the eigenvalues 4.50, 2.42, 1.87, 0, -3.10; the negative one is larger in
# magnitude than the second positive one and must not become an axis.
odd <- matrix(c(0, 1, 1.1, 1, 3,
                1, 0, 2, 2.2, 1,
                1.1, 2, 0, 2, 1.2,
                1, 2.2, 2, 0, 1,
                3, 1, 1.2, 1, 0), ncol = 5, byrow = TRUE)
write_case("noneuclidean", odd, 2)
write_case("noneuclidean3", odd, 3)
close(out)
