#pragma once

// The agreement measures of one crosstab row between the text variables read as coders: every
// pair of coders a < b gives one observation (value of a, value of b) per case. Cases in which no
// text variable holds the item are observations of (0, 0) and enter in closed form, so a row costs
// O(m log m) for m cases holding the item.

#include <cstdint>
#include <vector>

#include "stats/association.h"

namespace kelvanor::stats {

// "Agreement:" indexes.
enum AgreeIndex {
  AgreeNone = 0,
  AgreePercent = 1,
  AgreeKappa = 2,
  AgreeScottPi = 3,
  AgreeFreeNominal = 4,
  AgreeKrippendorffR = 5,
  AgreeKrippendorffRBar = 6,
  AgreeFreeOrdinal = 7,
  AgreeIntraclass = 8
};

// The coders' values in one case holding the item (one value per text variable, 0 where that
// text variable does not hold it).
using CoderValues = std::vector<double>;

// The measure `index` over `cases` cases of which `present` hold the item. One category list (the
// values seen in either position, ascending, at most 255) so that the cells (j, j) are agreements
// on one value. Indexes 2-7 are not computable when every observation has the same value;
// intraclass r when there are fewer than 2 cases or its denominator is not above 0.
std::optional<double> AgreementMeasure(int index, int64_t cases,
                                       const std::vector<CoderValues> &present, int coders);

}  // namespace kelvanor::stats
