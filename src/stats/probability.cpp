/*
 * Computes the probabilities behind the row statistics. LogGamma supplies the normalising factor
 * of the incomplete beta and gamma functions, and the distribution tails reduce to those two
 * functions. The chi-square tail uses Q(a, x), the F, Student and correlation tails use I_x(a, b),
 * and the normal tail uses its own polynomial. Each step passes an empty result straight up.
 * Finite turns an infinite or NaN value into the empty "not computable" result, so no caller sees
 * one as a number.
 */
#include "stats/probability.h"

#include <cassert>
#include <cmath>

namespace kelvanor::stats {

namespace {

Probability Finite(double p) {
  if (!std::isfinite(p)) return std::nullopt;
  return p;
}

}  // namespace

double LogGamma(double x) {
  assert(x > 0 && "LogGamma is defined for x > 0 only");
  // Only sums a fixed table of terms; the assert is the only guard, so a release build with x <= 0
  // gives a meaningless result.
  static const double c[6] = {76.18009173,  -86.50532033,  24.01409822,
                              -1.231739516, 0.00120858003, -5.36382e-6};
  const double t = x - 1.0;
  const double a = t + 5.5;
  double s = 1.0;
  for (int i = 0; i < 6; ++i) s += c[i] / (t + i + 1.0);
  return (t + 0.5) * std::log(a) - a + std::log(2.50662827465 * s);
}

// Evaluates the fraction by the modified Lentz scheme: c and d carry the running numerator and
// denominator ratios, and h is their product so far.
Probability BetaContinuedFraction(double a, double b, double x) {
  constexpr int MaxTerms = 100;
  constexpr double Epsilon = 3e-7;
  constexpr double Tiny = 1e-300;
  const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
  double c = 1.0;
  double d = 1.0 - qab * x / qap;
  // Tiny replaces a zero or near-zero denominator so the division that follows cannot blow up;
  // every later step repeats this guard.
  if (std::fabs(d) < Tiny) d = Tiny;
  d = 1.0 / d;
  double h = d;
  // Each m adds one even and one odd term of the fraction; only the odd step's factor del is
  // tested, so convergence is checked once per pair.
  for (int m = 1; m <= MaxTerms; ++m) {
    const int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < Tiny) d = Tiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < Tiny) c = Tiny;
    d = 1.0 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < Tiny) d = Tiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < Tiny) c = Tiny;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < Epsilon) return Finite(h);
  }
  return std::nullopt;
}

Probability IncompleteBeta(double a, double b, double x) {
  if (!(a > 0) || !(b > 0) || !(x >= 0) || !(x <= 1)) return std::nullopt;
  if (x == 0) return 0.0;
  if (x == 1) return 1.0;
  // front is x^a (1-x)^b / B(a, b), formed in logs so large a or b do not overflow before the
  // exponent is taken.
  const double front = std::exp(LogGamma(a + b) - LogGamma(a) - LogGamma(b) + a * std::log(x) +
                                b * std::log(1.0 - x));
  // The fraction converges fast only below (a+1)/(a+b+2); above it the symmetry I_x(a, b) = 1 -
  // I_{1-x}(b, a) is used with the arguments swapped.
  if (x < (a + 1.0) / (a + b + 2.0)) {
    const Probability cf = BetaContinuedFraction(a, b, x);
    if (!cf) return std::nullopt;
    return Finite(front * *cf / a);
  }
  const Probability cf = BetaContinuedFraction(b, a, 1.0 - x);
  if (!cf) return std::nullopt;
  return Finite(1.0 - front * *cf / b);
}

Probability IncompleteGammaQ(double a, double x) {
  if (!(a > 0) || !(x >= 0)) return std::nullopt;
  if (x == 0) return 1.0;
  const int maxSteps = 1000 + static_cast<int>(20.0 * std::sqrt(a));
  const double exponent = a * std::log(x) - x - LogGamma(a);
  // exp of anything below about -745 already underflows to 0 in double, so the factor is set to 0
  // directly.
  const double factor = exponent < -2800 ? 0.0 : std::exp(exponent);
  if (x < a + 1.0) {
    // P by its series; Q = 1 - P.
    double term = 1.0 / a, sum = term;
    for (int n = 1;; ++n) {
      if (n > maxSteps) return std::nullopt;
      term *= x / (a + n);
      sum += term;
      if (std::fabs(term) < std::fabs(sum) * 1e-16) break;
    }
    return Finite(1.0 - factor * sum);
  }
  // The continued fraction, normalised at every step.
  double a0 = 1.0, a1 = x, b0 = 0.0, b1 = 1.0, fac = 1.0, g = 0.0, previous = 0.0;
  for (int n = 1;; ++n) {
    if (n > maxSteps) return std::nullopt;
    const double an = n - a;
    a0 = (a1 + a0 * an) * fac;
    b0 = (b1 + b0 * an) * fac;
    const double anf = n * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    // When a1 is 0 the rescaling and the convergence test are skipped for that step.
    if (a1 != 0) {
      fac = 1.0 / a1;
      g = b1 * fac;
      if (n > 1 && std::fabs(g - previous) < 1e-15 * std::fabs(g)) break;
      previous = g;
    }
  }
  return Finite(factor * g);
}

Probability ChiSquareProbability(double x, double df) {
  if (!(df >= 1)) return std::nullopt;
  if (std::isnan(x)) return std::nullopt;
  if (x <= 0) return 1.0;
  // Q(df/2, x/2) is the chi-square upper tail; for df = 2, x = 2 it is Q(1, 1) = e^-1, about
  // 0.368.
  return IncompleteGammaQ(df / 2.0, x / 2.0);
}

Probability FProbability(double df1, double df2, double f) {
  if (!(df1 > 0) || !(df2 > 0) || std::isnan(f)) return std::nullopt;
  if (f <= 0) return 1.0;
  const Probability lower = IncompleteBeta(df1 / 2.0, df2 / 2.0, df1 * f / (df1 * f + df2));
  const Probability upper = IncompleteBeta(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * f));
  if (!lower || !upper) return std::nullopt;
  return Finite(((1.0 - *lower) + *upper) / 2.0);
}

Probability TProbability(double df, double t) {
  if (!(df >= 1) || std::isnan(t)) return std::nullopt;
  const Probability beta = IncompleteBeta(df / 2.0, 0.5, df / (df + t * t));
  if (!beta) return std::nullopt;
  return Finite(0.5 * *beta);
}

Probability CorrelationProbability(double n, double r) {
  if (!(n >= 3) || std::isnan(r)) return std::nullopt;
  if (std::fabs(r) >= 0.9999) return 0.0;
  // Turns r into t = |r| sqrt((n-2)/(1-r^2)) with n - 2 degrees of freedom; n = 6, r = 0.5 gives t
  // = 1.155 with df 4.
  return TProbability(n - 2.0, std::fabs(r) * std::sqrt((n - 2.0) / (1.0 - r * r)));
}

Probability NormalTail(double z) {
  if (std::isnan(z)) return std::nullopt;
  const double x = std::fabs(z);
  // Beyond 100 the exponential term underflows to 0 anyway.
  if (x > 100) return 0.0;
  const double t = 1.0 / (1.0 + 0.2316419 * x);
  return 0.398942280444 * std::exp(-x * x / 2.0) * t *
         (0.31938153 - t * (0.356563782 - t * (1.781477937 - t * (1.821255978 - t * 1.330274429))));
}

}  // namespace kelvanor::stats
