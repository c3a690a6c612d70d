#include "engine/word_table.h"

#include <algorithm>
#include <cstdio>

#include "core/numbers.h"
#include "core/text.h"

namespace kelvanor::engine {

namespace {

std::string Percent(double part, double whole) {
  if (whole == 0) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%1.1f%%", part / whole * 100.0);
  return buffer;
}

WordTableRow EmptyRow() {
  return WordTableRow(WordTable::Headers().size());
}

void EraseRows(WordTable &table, std::vector<int> rows) {
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int r : rows) {
    if (r < 0 || r >= static_cast<int>(table.Rows.size())) continue;
    table.Rows.erase(table.Rows.begin() + r);
    if (table.ShownCount > 0) --table.ShownCount;
  }
  if (table.Rows.empty()) table.Rows.push_back(EmptyRow());
}

std::vector<int> Descending(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

const std::string *RowItem(const EngineLists &lists, int row) {
  if (row < 0 || row >= static_cast<int>(lists.Table.Rows.size())) return nullptr;
  const std::string &item = lists.Table.Rows[static_cast<std::size_t>(row)][0];
  return item.empty() ? nullptr : &item;
}

// Puts the list's entries into the order of `order` (entry indexes); the list is then unsorted.
void Reorder(core::TS_StringList &list, const std::vector<int> &order) {
  core::TS_StringList reordered(false, list.DuplicatesMode());
  reordered.SetCaseSensitive(list.CaseSensitive());
  for (int i : order) reordered.AddFrom(list, i);
  list = std::move(reordered);
}

}  // namespace

std::string RunTimeText(int seconds) {
  if (seconds > 60)
    return "  Time: " + std::to_string(seconds / 60) + "m" + std::to_string(seconds % 60) + "s";
  return "  Time: " + std::to_string(seconds) + "s";
}

bool IsIncludedItem(const EngineLists &lists, const std::string &item) {
  const core::TS_StringList &included = lists.Dictionary.IncludedWords;
  int index = 0;
  return included.Count() == 0 || included.Find(item, index);
}

bool IsDictionaryCategory(const EngineLists &lists, const std::string &item) {
  return lists.Dictionary.InclusionDict.IndexOfData(item) >= 0;
}

void FillWordTable(EngineLists &lists, int show) {
  const core::TS_StringList &counted = lists.CountedWords;
  RunTotals &totals = lists.Totals;
  const int n = counted.Count();
  std::vector<uint8_t> included(static_cast<std::size_t>(n));
  totals.AllTotal = totals.IncludedTotal = 0;
  totals.IncludedCount = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t frequency = counted.GetValue(i, core::FrequencySlot);
    totals.AllTotal += frequency;
    if (IsIncludedItem(lists, counted[i])) {
      included[static_cast<std::size_t>(i)] = 1;
      totals.IncludedTotal += frequency;
      ++totals.IncludedCount;
    }
  }
  double shownTotal = static_cast<double>(totals.AllTotal);
  if (show == ShowIncluded) shownTotal = static_cast<double>(totals.IncludedTotal);
  if (show == ShowNotIncluded)
    shownTotal = static_cast<double>(totals.AllTotal - totals.IncludedTotal);

  WordTable &table = lists.Table;
  table.Rows.clear();
  table.Stale = false;
  const bool emptyView = show != ShowAll && shownTotal == 0;
  if (!emptyView) {
    for (int i = 0; i < n; ++i) {
      const bool isIncluded = included[static_cast<std::size_t>(i)] != 0;
      if ((show == ShowIncluded && !isIncluded) || (show == ShowNotIncluded && isIncluded))
        continue;
      const double frequency = counted.GetValue(i, core::FrequencySlot);
      const double records = counted.GetValue(i, core::RecordOccurrenceSlot);
      table.Rows.push_back(
          {counted[i], std::to_string(static_cast<int64_t>(frequency)),
           Percent(frequency, shownTotal), Percent(frequency, static_cast<double>(totals.AllTotal)),
           Percent(frequency, totals.TotalWords), std::to_string(static_cast<int64_t>(records)),
           Percent(records, totals.RecordsProcessed)});
    }
  }
  table.ShownCount = static_cast<int>(table.Rows.size());
  if (table.Rows.empty()) table.Rows.push_back(EmptyRow());

  const double elapsed = std::chrono::duration<double>(lists.RunEnd - lists.RunStart).count();
  totals.RunSeconds = static_cast<int32_t>(core::RoundToInt(elapsed));
  table.StatusText = "Showed: " + std::to_string(table.ShownCount) +
                     "  Unique: " + std::to_string(n) + "/" + std::to_string(totals.TotalWords) +
                     RunTimeText(totals.RunSeconds);
}

void SortWordTable(EngineLists &lists, int sortChoice, int show) {
  core::TS_StringList &counted = lists.CountedWords;
  switch (sortChoice) {
    case SortFrequency:
      counted.SortByValue(core::FrequencySlot, false);
      break;
    case SortRecordOccurrence:
      counted.SortByValue(core::RecordOccurrenceSlot, false);
      break;
    case SortDictionaryOrder: {
      // Categories in the order of the dictionary file, every other item after them.
      const core::TS_StringList &included = lists.Dictionary.IncludedWords;
      for (int i = 0; i < counted.Count(); ++i) {
        int at = 0;
        const int32_t order = included.Find(counted[i], at)
                                  ? included.GetValue(at, core::DictionaryOrderSlot)
                                  : included.Count();
        counted.SetValue(i, core::DictionaryOrderSlot, order);
      }
      counted.SortByValue(core::DictionaryOrderSlot, true);
      break;
    }
    case SortWordEnding: {
      std::vector<std::string> reversed(static_cast<std::size_t>(counted.Count()));
      std::vector<int> order(reversed.size());
      for (int i = 0; i < counted.Count(); ++i) {
        reversed[std::size_t(i)].assign(counted[i].rbegin(), counted[i].rend());
        order[std::size_t(i)] = i;
      }
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return counted.CompareStrings(reversed[std::size_t(a)], reversed[std::size_t(b)]) < 0;
      });
      Reorder(counted, order);
      break;
    }
    default:
      if (counted.Sorted()) counted.SetSorted(false);
      counted.SetSorted(true);
      break;
  }
  FillWordTable(lists, show);
}

WordMenuState WordMenuStateFor(const EngineLists &lists, int show, const std::string &currentItem,
                               int selectedCount) {
  const bool category = !currentItem.empty() && IsDictionaryCategory(lists, currentItem);
  WordMenuState state;
  state.ToInclusionList = !(show == ShowIncluded && category);
  state.RemoveFromIncluded = category || show == ShowIncluded;
  state.KeyWordInContext = selectedCount == 1;
  return state;
}

void ToInclusionList(EngineLists &lists, dict::DictionaryEditor &editor,
                     const std::vector<int> &rows, const AddWordsDialog &dialog) {
  for (int row : Descending(rows)) {
    const std::string *item = RowItem(lists, row);
    if (!item || !dialog) continue;
    const std::optional<InclusionChoice> choice = dialog(lists.Scanner.PrepareText(*item));
    if (!choice || choice->Text.find_first_not_of(' ') == std::string::npos) continue;
    editor.AddAllInclusionWOrds(choice->Text, choice->CategoryPath);
    EraseRows(lists.Table, {row});
    lists.Table.Stale = true;
  }
}

void ToExclusionList(EngineLists &lists, dict::DictionaryEditor &editor,
                     const std::vector<int> &rows, int show) {
  std::vector<int> done;
  for (int row : Descending(rows)) {
    const std::string *item = RowItem(lists, row);
    if (!item) continue;
    editor.AddExclusionWords(*item);
    done.push_back(row);
  }
  if (show == ShowNotIncluded) EraseRows(lists.Table, done);
}

void RemoveFromIncluded(EngineLists &lists, dict::DictionaryEditor &editor,
                        const std::vector<int> &rows, int show) {
  std::vector<int> done;
  for (int row : Descending(rows)) {
    const std::string *item = RowItem(lists, row);
    if (!item) continue;
    editor.RemoveIncludedItem(*item);
    done.push_back(row);
  }
  if (show == ShowIncluded) EraseRows(lists.Table, done);
  lists.Table.Stale = true;
}

bool RemoveCurrentIncluded(EngineLists &lists, const std::string &item, int show) {
  if (show != ShowIncluded) return false;
  core::TS_StringList &included = lists.Dictionary.IncludedWords;
  int index = 0;
  if (item.empty() || !included.Find(item, index)) return false;
  included.Delete(index);
  FillWordTable(lists, show);
  return true;
}

int KwicListFor(const EngineLists &lists, int show, const std::string &item) {
  if (show == ShowIncluded) return 0;
  if (show == ShowNotIncluded) return 1;
  return IsIncludedItem(lists, item) ? 0 : 1;
}

}  // namespace kelvanor::engine
