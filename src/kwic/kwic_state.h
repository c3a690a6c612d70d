#pragma once

// The keyword-in-context state kept between searches. The Session holds one.

#include <cstdint>
#include <string>

#include "kwic/kwic_list.h"

namespace kelvanor::kwic {

struct KwicState {
  // A search is running: a second request only lays the grid out.
  bool KwicBusy = false;
  // Set by the first search after start-up and never cleared (the report, the save dialog and
  // the text editor test it).
  bool KwicListBuilt = false;
  // The keyword of the last search, cut to 50 characters, for titles.
  std::string KwicTitleWord;
  // The sort order the rows are in (an index of the KWIC sort list): stored by every sort.
  int KwicSortIndex = 0;
  // "Window definition": words kept on each side, and whether the window stays in its sentence.
  int KwicWindowSize = 5;
  bool KwicWithinSentence = false;
  // The keyword item chosen in modes 0 and 1.
  std::string KWICWord;
  // The rows of the last search.
  KwicList List;
  // Bytes of text the last search read (the text variables of the records it visited).
  uint64_t TextBytesRead = 0;
};

}  // namespace kelvanor::kwic
