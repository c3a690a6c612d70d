#pragma once

// Options: the state of every option control of the program, one field per control under the
// control's own name, each starting at the control's initial state on its form. The settings
// store reads and writes it; the widgets bind to it; the headless operations read it.
//
// A pair of radio buttons is held as one flag named after the button that the flag being true
// selects (the other button's name is given beside it). A combo box is held as its item index
// (-1 = no selection, as a combo shows when told to select an item it does not have).

#include <string>
#include <vector>

namespace kelvanor::app {

struct Options {
  // Main window bounds and state. The form opens at 10,10; the size is the form's design size.
  int Width = 800;
  int Height = 600;
  int Top = 10;
  int Left = 10;
  bool Maximized = false;

  // Dictionaries page.
  bool ExclusionActive = true;     // "&Exclusion:"
  std::string ExclusionL;          // exclusion list path
  bool SubstitutionActive = true;  // "&Inclusion:"
  std::string ChangeL;             // inclusion dictionary path
  int IncludeLevel = 1;            // "Level of analysis:"
  bool CatOnly = true;             // "Categories only"
  bool Collapse = false;           // "Use full path as category name"
  bool Overlap = false;            // "Allow overlaps"
  bool ExcludeCName = true;        // "Exclude words equal to category names from categories"
  bool CanSelect = false;          // "Select items"
  bool ShowInclusion = true;       // "&Inclusion" view, else `ShowExclusion` ("E&xclusion")
  bool DragDrop = false;           // "&Drag && drop editing"
  bool ViewDef = false;            // "View definition"

  // Options page, "Analysis".
  bool ForceInclude = false;  // "Add words with:" (shown greyed while "&Inclusion:" is off)
  bool MinStatF = true;       // "frequency", else `MinStatR` ("record occurence ...")
  int MinStat = 30;           // inclusion threshold, 1..10000
  bool ForceExclude = false;  // " Remove words with:"
  bool MinStatF2 = true;      // "frequency", else `MinStatR2`
  int MinStat2 = 30;          // removal threshold, 1..10000
  bool SampleOnly = false;    // "Random &sample: 1 out of:"
  int SkipSize = 5;           // N of the sample, 1..100
  bool CrossInfo = false;     // "Disable crosstab and cluster (faster)"
  bool UncodedInfo = false;   // "Don't process uncoded words "
  bool WorkOnDisk = false;    // "Disk (slower)", else `WorkInMemory` ("Memory (faster)")

  // Options page, text processing.
  bool ProcessNumeric = false;     // "Accept &numeric characters"
  std::string ValidChar2 = "_'-";  // "&Valid characters:" (upper case, no blank, no letter)
  bool CaseSensitive = false;      // "Case sensitive"
  bool InBraces = false;           // "Don't process text within &braces"
  bool IgnoreBracket = false;      // "Don't process text within brackets"
  bool InBracket = false;          // "Process &only text within brackets"

  // Options page, other groups.
  std::string NoteFields = "<none>";  // "Note taking field:" selection (an item's text)
  bool NoteVisible = true;            // whether "Note taking field:" is shown at all
  bool NoThesaurus = false;           // "Disable English thesaurus"
  bool ShowRecord = false;            // text field viewer: "Show all record"
  int RecordWindow = 200;             // text field viewer: record pane width
  bool CustomColors = false;          // text field viewer: use the item colours

  // Speller/Thesaurus page.
  bool EnglishDict = true;  // "American"
  bool BritishDict = false;
  bool FrenchDict = false;
  bool ItalianDict = false;
  bool SpanishDict = false;
  bool GermanDict = false;
  bool DutchDict = false;
  bool LegalDict = false;       // "Legal (English)"
  bool MedicalDict = false;     // "Medical (English)"
  bool UserDict = true;         // "User: CUSTOM.DIC"
  bool ConfirmAdd = true;       // "Confirm Add"
  bool IgnoreNumbers = true;    // "Ignore Words with numbers"
  bool IgnoreUppercase = true;  // "Ignore Words in Uppercase"
  // Where the "Dictionary not found!" window sends the user; "%s" stands for the package.
  std::string DictionaryAddress = "https://packages.debian.org/stable/%s";

  // Word count page.
  int Show = 1;          // "W&ords to display:"; "Included"
  int SortWordList = 0;  // "&Sort by:"

  // Crosstab page.
  int Kelvanor = 0;       // "&Tabulate:"
  int CrossWith = 0;      // "W&ith:" (items depend on the command line)
  int DisplayStat = 0;    // "Displ&ay:"
  int SortTableList = 0;  // "Sort &by:"
  int StatType = 0;       // "&Statistic:"
  int AgreeType = 0;      // "Agreement:"
  bool TwoTails = false;  // "&2 tails", else `OneTail` ("&1 tail")
  bool RelFreq = true;    // "Relative", else `AbsFreq` ("Absolute")

  // Key-Word-In-Context page and its "Window definition" dialog.
  int KWICList = 0;             // "Included", "Not included", "User defined"
  int KWICSort = 0;             // sort of the KWIC list (items depend on the command line)
  std::string KwicUserWord;     // the user-defined keyword
  int ContextDelimitor = 0;     // "None"
  int NbWords = 5;              // "Keep up to" ... "words", 1..50
  bool WithinSentence = false;  // "within same sentence"

  // "Dendrogram & Concept maps" window.
  int WidthDendrogram = 70;  // "Width of tree:", 40..250
  int FontSize = 9;          // "Font size:", 4..30
  int Leaves = 0;            // "Display:": "Agglomeration Order", "Similarity Index"
  int OccIndicator = 0;      // "Occurence:" co-occurrence unit
  int WindowWord = 5;        // "Number of words:", 2..50
  int Coefficient = 0;       // "Index:"
  int MatrixType = 2;        // "Matrix:": "Both"
  int ToleranceValue = 6;    // "Tolerance:", 2..9
  int MaxIterations = 500;   // "Maximum Iterations:", 0..10000 in steps of 50
  bool Classic = true;       // "Classical scaling", else `RandomLocation`
  bool Animation = false;    // "Real time animation"

  // "Save information" dialog.
  bool SaveWord = true;            // "Save word count"
  bool AppendTo = false;           // "Append to current file", else `CreateNew`
  int TypeOfData = 0;              // "Data to save:"
  bool UsePrefix = true;           // "Prefix", else `UseWord` ("Word")
  std::string VarPrefix = "WORD";  // the prefix, at most 6 characters
  bool SaveKwic = true;            // "Save KWIC list in a new data file"
  bool AllWords = false;           // "All included keywords", else `CurrentWord`
  bool SaveToDisk = false;         // "Save tables to disk"
  bool SaveWC = false;             // "Word count"
  bool SaveCT = false;             // "Crosstabulation"
  bool SaveKW = false;             // "KWIC list"

  bool operator==(const Options &) const = default;
};

// The fixed items of the combo boxes whose selection the settings keep. The widgets fill
// themselves from these; the rules after a load check stored indexes against them.
extern const std::vector<std::string> ShowItems;
extern const std::vector<std::string> SortWordListItems;
extern const std::vector<std::string> KelvanorItems;
extern const std::vector<std::string> DisplayStatItems;
extern const std::vector<std::string> SortTableListItems;
extern const std::vector<std::string> KWICListItems;
extern const std::vector<std::string> KWICSortFixedItems;
extern const std::vector<std::string> ContextDelimitorItems;
extern const std::vector<std::string> LeavesItems;
extern const std::vector<std::string> OccIndicatorItems;
extern const std::vector<std::string> TypeOfDataItems;

// How many items each combo holds when the settings are applied. Most are fixed; the KWIC sort
// list grows with the cross variables, the statistic lists belong to the crosstab page.
struct ComboSizes {
  int Show = 3;
  int SortWordList = 5;
  int Kelvanor = 2;
  int DisplayStat = 5;
  int SortTableList = 4;  // "Statistic" and "Probability" are appended only while they apply
  int StatType = 13;
  int AgreeType = 9;
  int KWICList = 3;
  int KWICSort = 3;
  int TypeOfData = 3;
  int Leaves = 2;
  int ContextDelimitor = 5;
  int OccIndicator = 5;
};

// What the widgets show besides the options' values: visibility and the greyed state that
// follow from the options after every load.
struct OptionsView {
  bool ForceIncludeGrayed = false;  // "Add words with:" greyed while "&Inclusion:" is off
  bool IncludeLevelVisible = true;  // "Level of analysis:" and `IncludeLevel`
  bool CollapseVisible = false;     // `Collapse`, only with "&Inclusion:" on and a level above 1
  bool CatOnlyVisible = false;      // follows `Collapse`
};

// The rules applied after each load: spin boxes keep their limits, a combo left without a
// selection takes its first item, and the dependent visibility follows. Returns the view state.
OptionsView ApplyLoadedOptions(Options &options, const ComboSizes &sizes = {});

// The visibility that follows from the options, without changing them (also what the widgets
// call after a change of "&Inclusion:" or the level).
OptionsView ComputeOptionsView(const Options &options);

}  // namespace kelvanor::app
