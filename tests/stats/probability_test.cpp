// The probability routines against tests/data/stats/probability_reference.tsv (made by the script
// beside it with scipy), within their accuracy targets, and the cases that are not computable.

#include "stats/probability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvanor::stats {
namespace {

struct Reference {
  std::string Routine;
  std::vector<double> Args;
  double Value = 0;
};

std::vector<Reference> ReadReferences() {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  std::ifstream in(std::string(data ? data : "tests/data") + "/stats/probability_reference.tsv");
  std::vector<Reference> references;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Reference r;
    std::string field;
    std::getline(fields, r.Routine, '\t');
    std::vector<double> numbers;
    while (std::getline(fields, field, '\t')) numbers.push_back(std::stod(field));
    r.Value = numbers.back();
    numbers.pop_back();
    r.Args = numbers;
    references.push_back(r);
  }
  return references;
}

TEST(Probability, ReferenceValuesWithinTheirTargets) {
  const std::vector<Reference> references = ReadReferences();
  ASSERT_GT(references.size(), 250u);
  for (const Reference &r : references) {
    const std::vector<double> &a = r.Args;
    Probability got;
    double tolerance = 0;
    if (r.Routine == "LogGamma") {
      got = LogGamma(a[0]);
      tolerance = 3e-10 + 3e-16 * std::fabs(r.Value);
    } else if (r.Routine == "ChiSquareProbability") {
      got = ChiSquareProbability(a[0], a[1]);
      tolerance = 2e-9;
    } else if (r.Routine == "FProbability") {
      got = FProbability(a[0], a[1], a[2]);
      tolerance = 1e-7;
    } else if (r.Routine == "TProbability") {
      got = TProbability(a[0], a[1]);
      tolerance = 1e-7;
    } else if (r.Routine == "NormalTail") {
      got = NormalTail(a[0]);
      tolerance = 7.5e-8;
    } else {
      ADD_FAILURE() << "unknown routine " << r.Routine;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << r.Routine << " " << a[0] << " " << (a.size() > 1 ? a[1] : 0);
    EXPECT_NEAR(*got, r.Value, tolerance)
        << r.Routine << " " << a[0] << " " << (a.size() > 1 ? a[1] : 0) << " "
        << (a.size() > 2 ? a[2] : 0);
  }
}

TEST(Probability, OutsideTheirRangeNothingIsComputed) {
  EXPECT_FALSE(ChiSquareProbability(3.0, 0));  // one column: no degrees of freedom
  EXPECT_FALSE(TProbability(0, 1.0));          // two records: df 0
  EXPECT_FALSE(CorrelationProbability(2, 0.5));
  EXPECT_FALSE(NormalTail(std::nan("")));
  EXPECT_FALSE(ChiSquareProbability(std::nan(""), 3));
  EXPECT_EQ(ChiSquareProbability(0, 3), 1.0);
  EXPECT_EQ(FProbability(2, 10, 0), 1.0);
  EXPECT_EQ(CorrelationProbability(10, 1.0), 0.0);
  EXPECT_EQ(NormalTail(200), 0.0);
}

}  // namespace
}  // namespace kelvanor::stats
