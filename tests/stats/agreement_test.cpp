// The agreement measures on textbook tables and on the cases that the shared category list and
// the not-computable rules settle.

#include "stats/agreement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvanor::stats {
namespace {

// `count` cases with the same two coder values.
void Add(std::vector<CoderValues> &cases, int count, double a, double b) {
  for (int i = 0; i < count; ++i) cases.push_back({a, b});
}

std::vector<double> Values(const std::string &text) {
  std::vector<double> values;
  std::stringstream in(text);
  for (std::string v; std::getline(in, v, ',');) values.push_back(std::stod(v));
  return values;
}

TEST(Agreement, KrippendorffRAndRBarKeepTheirRelationsForTwoCoders) {
  // tests/data/stats/agreement_reference.tsv ("relation" lines): for two coders over N_o cases,
  // R = 1 - (2 N_o / (2 N_o - 1)) (1 - alpha) with Krippendorff's interval alpha over the
  // category positions, and r-bar = Lin's concordance correlation of the positions, both computed
  // by the script from their own definitions. Cases where both coders give 0 are passed as
  // absent, so the closed form for them is checked too.
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  std::ifstream in(std::string(data ? data : "tests/data") + "/stats/agreement_reference.tsv");
  int sets = 0;
  for (std::string line; std::getline(in, line);) {
    std::stringstream fields(line);
    std::string kind, name, r, rBar, alpha, concordance, first, second;
    std::getline(fields, kind, '\t');
    if (kind != "relation") continue;
    for (std::string *field : {&name, &r, &rBar, &alpha, &concordance, &first, &second})
      std::getline(fields, *field, '\t');
    const std::vector<double> a = Values(first), b = Values(second);
    ASSERT_EQ(a.size(), b.size()) << name;
    std::vector<CoderValues> present;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != 0 || b[i] != 0) present.push_back({a[i], b[i]});
    const auto n = static_cast<int64_t>(a.size());
    EXPECT_NEAR(*AgreementMeasure(AgreeKrippendorffR, n, present, 2), std::stod(r), 1e-12) << name;
    EXPECT_NEAR(*AgreementMeasure(AgreeKrippendorffRBar, n, present, 2), std::stod(rBar), 1e-12)
        << name;
    ++sets;
  }
  EXPECT_EQ(sets, 4);
}

TEST(Agreement, TwoByTwoTextbookTable) {
  // yes/yes 20, yes/no 5, no/yes 10, no/no 15 (the last as cases without the item): P_o 0.70,
  // P_e = (25 x 30 + 25 x 20) / 100^2 = 0.5, kappa 0.400; Scott's pi with the pooled shares
  // 0.55 and 0.45: P_s 0.505, pi = 0.195 / 0.495 = 0.394.
  std::vector<CoderValues> cases;
  Add(cases, 20, 1, 1);
  Add(cases, 5, 1, 0);
  Add(cases, 10, 0, 1);
  EXPECT_NEAR(*AgreementMeasure(AgreePercent, 50, cases, 2), 70.0, 1e-12);
  EXPECT_NEAR(*AgreementMeasure(AgreeKappa, 50, cases, 2), 0.400, 1e-12);
  EXPECT_NEAR(*AgreementMeasure(AgreeScottPi, 50, cases, 2), 0.195 / 0.495, 1e-12);
  EXPECT_NEAR(*AgreementMeasure(AgreeFreeNominal, 50, cases, 2), 0.4, 1e-12);  // (0.7 - 0.5) / 0.5
}

TEST(Agreement, ShroutAndFleissIntraclass) {
  // Six targets rated by four judges; their ICC(3,1) is 0.715.
  const std::vector<CoderValues> cases = {{9, 2, 5, 8}, {6, 1, 3, 2},  {8, 4, 6, 8},
                                          {7, 1, 2, 6}, {10, 5, 6, 9}, {6, 2, 4, 7}};
  EXPECT_NEAR(*AgreementMeasure(AgreeIntraclass, 6, cases, 4), 0.714841, 1e-6);
  // One case, or the same value everywhere: not computable.
  EXPECT_FALSE(AgreementMeasure(AgreeIntraclass, 1, {{1, 2}}, 2));
  EXPECT_FALSE(AgreementMeasure(AgreeIntraclass, 3, {{1, 1}, {1, 1}, {1, 1}}, 2));
}

TEST(Agreement, OneCategoryListAndTheNotComputableRules) {
  // One coder never holds the word, the other in every record: no agreement at all.
  std::vector<CoderValues> never;
  Add(never, 10, 0, 1);
  EXPECT_NEAR(*AgreementMeasure(AgreePercent, 10, never, 2), 0.0, 1e-12);
  // 3 and 4 of 70 records, one disagreement: kappa 0.850 and the distance measures computed.
  std::vector<CoderValues> near;
  Add(near, 3, 1, 1);
  Add(near, 1, 0, 1);
  EXPECT_NEAR(*AgreementMeasure(AgreeKappa, 70, near, 2),
              (69.0 / 70 - 4434.0 / 4900) / (1 - 4434.0 / 4900), 1e-12);
  // D_o = 1, S2 = 7, S_c = 4, S_r = 3: R = 1 - 1 / (7 - 49 / 140).
  EXPECT_NEAR(*AgreementMeasure(AgreeKrippendorffR, 70, near, 2), 1 - 1 / (7 - 49.0 / 140), 1e-12);
  EXPECT_NEAR(*AgreementMeasure(AgreeKrippendorffRBar, 70, near, 2), 1 - 1 / (7 - 2 * 3 * 4.0 / 70),
              1e-12);
  // Every observation on one value: the chance-corrected measures are not computable.
  std::vector<CoderValues> same;
  Add(same, 5, 2, 2);
  EXPECT_NEAR(*AgreementMeasure(AgreePercent, 5, same, 2), 100.0, 1e-12);
  for (int index = AgreeKappa; index <= AgreeFreeOrdinal; ++index)
    EXPECT_FALSE(AgreementMeasure(index, 5, same, 2)) << index;
  // Perfect agreement on two values: 1 everywhere.
  std::vector<CoderValues> perfect;
  Add(perfect, 4, 1, 1);
  for (int index = AgreeKappa; index <= AgreeFreeOrdinal; ++index)
    EXPECT_NEAR(*AgreementMeasure(index, 9, perfect, 2), 1.0, 1e-12) << index;
  // Three coders: three pairs per case, the absent cases as (0, 0) observations.
  const std::vector<CoderValues> three = {{1, 1, 0}};
  EXPECT_NEAR(*AgreementMeasure(AgreePercent, 2, three, 3), 100.0 * 4 / 6, 1e-12);
}

}  // namespace
}  // namespace kelvanor::stats
