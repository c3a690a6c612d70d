#pragma once

// The probabilities of the row statistics: ln Gamma, the incomplete beta and gamma functions and
// the tails of the chi-square, F, Student and normal distributions. Each routine gives a value or
// nothing ("not computable": a computation that failed, did not converge or is not finite, or
// arguments outside the distribution's range); a failure is never shown as a probability of 0.

#include <optional>

namespace kelvanor::stats {

using Probability = std::optional<double>;

// ln Gamma(x) for x > 0 by the six-term Lanczos series (about 2e-10 absolute near x = 10).
double LogGamma(double x);

// The continued fraction of the incomplete beta function: at most 100 terms, stopping when a
// term changes the value by less than 3e-7 of it; nothing when it has not converged by then.
Probability BetaContinuedFraction(double a, double b, double x);
// The regularized incomplete beta I_x(a, b), 0 <= x <= 1.
Probability IncompleteBeta(double a, double b, double x);
// The regularized upper incomplete gamma Q(a, x): the series (x < a + 1) until a term is below
// 1e-16 of the sum, or the continued fraction until its relative change is below 1e-15, each
// within 1,000 + 20 sqrt(a) steps; nothing when that is not enough.
Probability IncompleteGammaQ(double a, double x);

// Upper tail of chi-square with df degrees of freedom (1 for x <= 0); nothing for df < 1.
Probability ChiSquareProbability(double x, double df);
// Upper tail of F with (df1, df2) degrees of freedom (1 for F <= 0).
Probability FProbability(double df1, double df2, double f);
// One-tailed Student probability of |t| with df degrees of freedom; nothing for df < 1.
Probability TProbability(double df, double t);
// One-tailed probability of a correlation r of n cases (0 for |r| >= 0.9999); nothing for n < 3.
Probability CorrelationProbability(double n, double r);
// Upper tail of the standard normal at |z| by the polynomial 26.2.17 of Abramowitz and Stegun
// (absolute error below 7.5e-8); 0 beyond 100; nothing for a z that is not a number.
Probability NormalTail(double z);

}  // namespace kelvanor::stats
