/*
 * Writes the batch report's concept map and correspondence sections as TAB-separated lines, and
 * builds the correspondence table from the crosstab. ConceptMapSection reads the figures and
 * coordinates that the scaling left in the session's MapState at the moment the report is
 * appended. CorrespondenceLines formats a result ahead of time, and CorrespondenceSection later
 * copies those lines.
 */
#include "cluster/map_report.h"

#include "app/session.h"
#include "core/numbers.h"

namespace kelvanor::cluster {

void ConceptMapSection::Append(std::vector<std::string> &lines,
                               const output::ReportContext &context) const {
  const ClusterState &state = context.Session.Cluster;
  const MapState &maps = state.Maps;
  // Any dimension other than 2 selects the 3-D figures and coordinates.
  const MapFigures &figures = Dimensions == 2 ? maps.Figures2D : maps.Figures3D;
  const std::vector<double> &x = Dimensions == 2 ? maps.X2 : maps.X3;
  lines.emplace_back();
  lines.push_back(" Concept map " + std::to_string(Dimensions) + "D");
  // A map that was never computed reports the clustering's message, or a fixed text when that
  // message is empty.
  if (!figures.Computed) {
    lines.push_back(state.Message.empty() ? std::string("No map was computed.") : state.Message);
    return;
  }
  lines.push_back("Info\t" + (Dimensions == 2 ? maps.Info2D : maps.Info3D));
  lines.push_back(std::string("Start\t") +
                  (figures.Classical ? "Classical scaling" : "Randomized location"));
  if (!figures.Classical) lines.push_back("Seed\t" + std::to_string(figures.Seed));
  lines.push_back("Iterations\t" + std::to_string(figures.Iterations));
  lines.push_back("Stress\t" + core::FormatGeneral(figures.Stress));
  lines.push_back("RSQ\t" + core::FormatGeneral(figures.Rsq));
  if (figures.Optimised)
    lines.push_back("Optimised RSQ\t" + core::FormatGeneral(figures.OptimisedRsq) + "\t" +
                    std::to_string(figures.Moves));
  for (int i = 0; i < maps.N; ++i) {
    std::string line = "Point\t" + std::to_string(i + 1) + "\t" + maps.Texts[std::size_t(i)];
    for (int c = 0; c < Dimensions; ++c)
      line += "\t" + core::FormatGeneral(x[std::size_t(i * Dimensions + c)]);
    const int cluster =
        std::size_t(i) < state.Membership.size() ? state.Membership[std::size_t(i)] : 0;
    lines.push_back(line + "\t" + std::to_string(cluster));
  }
}

CorrespondenceTable CorrespondenceTableOf(const stats::CrosstabState &crosstab) {
  CorrespondenceTable table;
  const std::size_t rows = crosstab.CrossCounts.Rows(), columns = crosstab.CrossCounts.Columns();
  // The words are clipped to the smaller of the row count and the number of row texts. Rows
  // without a text are dropped together with their counts.
  table.Words.assign(
      crosstab.RowItems.begin(),
      crosstab.RowItems.begin() + std::ptrdiff_t(std::min(rows, crosstab.RowItems.size())));
  for (std::size_t j = 0; j < columns; ++j)
    table.Groups.push_back(j < crosstab.ColumnHeaders.size() ? crosstab.ColumnHeaders[j]
                                                             : std::string());
  table.Counts.reserve(table.Words.size() * columns);
  for (std::size_t i = 1; i <= table.Words.size(); ++i)
    for (std::size_t j = 1; j <= columns; ++j)
      table.Counts.push_back(crosstab.CrossCounts.Get(i, j));
  return table;
}

std::vector<std::string> CorrespondenceLines(const CorrespondenceTable &table,
                                             const CorrespondenceResult &result) {
  std::vector<std::string> lines;
  lines.emplace_back();
  lines.push_back(" Correspondence analysis");
  lines.insert(lines.end(), result.Statistics.begin(), result.Statistics.end());
  // An incomplete result stops after its statistics lines.
  if (!result.Complete) return lines;
  lines.push_back("Axes\t" + std::to_string(result.Axes));
  lines.push_back("Inertia\t" + core::FormatGeneral(result.Inertia));
  double cumulative = 0;
  for (std::size_t k = 0; k < result.Eigenvalues.size(); ++k) {
    // Example: eigenvalues 0.3 and 0.1 with inertia 0.5 give 60 and 20 percent, cumulative 60 and
    // 80. An inertia of 0 gives 0 percent.
    const double percent = result.Inertia > 0 ? result.Eigenvalues[k] / result.Inertia * 100 : 0.0;
    cumulative += percent;
    lines.push_back("Eigenvalue\t" + std::to_string(k + 1) + "\t" +
                    core::FormatGeneral(result.Eigenvalues[k]) + "\t" +
                    core::FormatGeneral(percent) + "\t" + core::FormatGeneral(cumulative));
  }
  auto coordinates = [&](const char *kind, const std::vector<std::string> &texts,
                         const std::vector<double> &values) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::string line = std::string(kind) + "\t" + texts[i];
      for (int k = 0; k < result.Axes; ++k)
        line += "\t" + core::FormatGeneral(values[i * 3 + std::size_t(k)]);
      lines.push_back(std::move(line));
    }
  };
  coordinates("Word", table.Words, result.WordCoordinates);
  coordinates("Group", table.Groups, result.GroupCoordinates);
  return lines;
}

}  // namespace kelvanor::cluster
