/*
 * Builds the two print titles by joining list items that the option indexes choose. A sort by
 * column header replaces the sort list's item with that header.
 */
#include "output/print_titles.h"

#include "core/text.h"
#include "output/report_writer.h"
#include "stats/crosstab_rules.h"

namespace kelvanor::output {

namespace {

// An index outside the list gives an empty string rather than failing, so a stale option leaves a
// gap in the title.
std::string ItemAt(const std::vector<std::string> &items, int index) {
  return index >= 0 && index < static_cast<int>(items.size()) ? items[std::size_t(index)]
                                                              : std::string();
}

std::string SortedBy(const std::string *sortedHeader, const std::string &sortItem,
                     const char *unheaded) {
  if (!sortedHeader) return core::LowerCase(sortItem);
  const std::string header = TrimText(*sortedHeader);
  // A header that is blank after trimming falls back to the given word, "word" or "item".
  return header.empty() ? unheaded : core::LowerCase(header);
}

}  // namespace

std::string WordCountPrintTitle(const app::Options &options, const std::string *sortedHeader) {
  return ItemAt(app::ShowItems, options.Show) + " words sorted by " +
         SortedBy(sortedHeader, ItemAt(app::SortWordListItems, options.SortWordList), "word");
}

std::string CrosstabPrintTitle(const app::Options &options, const app::Session &session,
                               const std::string *sortedHeader) {
  return stats::DisplayStatText(options, session) + " of " +
         core::LowerCase(ItemAt(app::KelvanorItems, options.Kelvanor)) + " by " +
         stats::CrossWithText(session, options.CrossWith) + " (sorted by " +
         SortedBy(sortedHeader,
                  ItemAt(stats::SortTableListItems(options, session), options.SortTableList),
                  "item") +
         ")";
}

}  // namespace kelvanor::output
