#include "engine/engine_lists.h"

namespace kelvanor::engine {

const std::vector<std::string> &WordTable::Headers() {
  static const std::vector<std::string> headers = {
      "", "NB WORDS", "% SHOWED", "% PROCESSED", "% TOTAL", "NB RECORDS", "% RECORD"};
  return headers;
}

void EngineLists::ReleaseCounts() {
  RecordRows.ClearAll();
  Cases.Clear();
  CountedWords.ClearAll();
  CountedWords.SetSorted(true);
  WorkOrder = {};
  if (WorkTable) WorkTable->Close();
  WorkTable.reset();
  RowsOnDisk = false;
}

}  // namespace kelvanor::engine
