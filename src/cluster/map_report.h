#pragma once

// The batch report's sections of the concept maps and the correspondence analysis, and the
// correspondence table read from the crosstab. Lines are TAB-separated with numbers in the
// general number text.

#include <string>
#include <vector>

#include "cluster/correspondence.h"
#include "output/report_writer.h"
#include "stats/crosstab_state.h"

namespace kelvanor::cluster {

// " Concept map 2D" / " Concept map 3D": the information text, the start, the seed of a random
// start, the iterations, stress, RSQ, the optimiser's RSQ and move counter when it ran, and one
// "Point" line per item (the configuration itself, before any wheel rotation).
class ConceptMapSection : public output::ReportSection {
 public:
  explicit ConceptMapSection(int dimensions) : Dimensions(dimensions) {}
  int Order() const override { return 50 + Dimensions; }
  // One caption per dimension: the report keeps one section per caption.
  std::string Caption() const override {
    return "Concept map " + std::to_string(Dimensions) + "D";
  }
  void Append(std::vector<std::string> &lines, const output::ReportContext &context) const override;

 private:
  int Dimensions;
};

// The table of the crosstab as built: the rows' own item texts (never positions in
// IncludedWords, which a similarity run reorders), the column headers and the counts.
CorrespondenceTable CorrespondenceTableOf(const stats::CrosstabState &crosstab);

// " Correspondence analysis": the "Statistics" text, then the axes, the inertia, every
// non-trivial eigenvalue with its percentages, and the words' and groups' standard coordinates.
// A refused analysis leaves its message as the section's body.
std::vector<std::string> CorrespondenceLines(const CorrespondenceTable &table,
                                             const CorrespondenceResult &result);

class CorrespondenceSection : public output::ReportSection {
 public:
  explicit CorrespondenceSection(std::vector<std::string> lines) : Lines(std::move(lines)) {}
  int Order() const override { return 55; }
  std::string Caption() const override { return "Correspondence analysis"; }
  void Append(std::vector<std::string> &lines, const output::ReportContext &) const override {
    lines.insert(lines.end(), Lines.begin(), Lines.end());
  }

 private:
  std::vector<std::string> Lines;
};

}  // namespace kelvanor::cluster
