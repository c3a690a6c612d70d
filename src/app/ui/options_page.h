#pragma once

// The "&Options" page: an inner notebook ("Analysis", "Text", "Speller/Thesaurus") whose
// controls are bound to their fields of app::Options. A control that changes what is counted
// marks the results stale.

#include <QWidget>
#include <functional>

#include "app/options.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace kelvanor::app::ui {

struct OptionsPageContext {
  Options &Opts;
  // Sets RecountPending and enables "Recount".
  std::function<void()> MarkRecountNeeded;
  // After any change: the window brings the other controls and the dictionary options in line.
  std::function<void()> Changed;
  // The items of "Note taking field:" and the largest level the inclusion dictionary has.
  std::function<std::vector<std::string>()> NoteFieldItems;
  std::function<int()> IncludeLevelMax;
};

class TOptionsPage : public QWidget {
  Q_OBJECT
 public:
  explicit TOptionsPage(OptionsPageContext context, QWidget *parent = nullptr);

  // Redraws every control from the options (after a load, or a change made elsewhere).
  void Refresh();
  // Opens the "Analysis" sub-page.
  void OpenAnalysis();

  QTabWidget *Notebook = nullptr;
  // Analysis.
  QLabel *IncludeLevelLabel = nullptr;
  QSpinBox *IncludeLevel = nullptr;
  QCheckBox *CatOnly = nullptr;
  QCheckBox *Collapse = nullptr;
  QCheckBox *ExcludeCName = nullptr;
  QCheckBox *ForceInclude = nullptr;
  QRadioButton *MinStatF = nullptr;
  QRadioButton *MinStatR = nullptr;
  QSpinBox *MinStat = nullptr;
  QCheckBox *ForceExclude = nullptr;
  QRadioButton *MinStatF2 = nullptr;
  QRadioButton *MinStatR2 = nullptr;
  QSpinBox *MinStat2 = nullptr;
  QCheckBox *SampleOnly = nullptr;
  QSpinBox *SkipSize = nullptr;
  QCheckBox *CrossInfo = nullptr;
  QCheckBox *UncodedInfo = nullptr;
  QRadioButton *WorkInMemory = nullptr;
  QRadioButton *WorkOnDisk = nullptr;
  // Text.
  QCheckBox *ProcessNumeric = nullptr;
  QLineEdit *ValidChar2 = nullptr;
  QCheckBox *CaseSensitive = nullptr;
  QCheckBox *InBraces = nullptr;
  QCheckBox *IgnoreBracket = nullptr;
  QCheckBox *InBracket = nullptr;
  QLabel *NoteFieldsLabel = nullptr;
  QComboBox *NoteFields = nullptr;
  QCheckBox *NoThesaurus = nullptr;
  // Speller/Thesaurus.
  QCheckBox *EnglishDict = nullptr;
  QCheckBox *BritishDict = nullptr;
  QCheckBox *FrenchDict = nullptr;
  QCheckBox *ItalianDict = nullptr;
  QCheckBox *SpanishDict = nullptr;
  QCheckBox *GermanDict = nullptr;
  QCheckBox *DutchDict = nullptr;
  QCheckBox *LegalDict = nullptr;
  QCheckBox *MedicalDict = nullptr;
  QCheckBox *UserDict = nullptr;
  QCheckBox *ConfirmAdd = nullptr;
  QCheckBox *IgnoreNumbers = nullptr;
  QCheckBox *IgnoreUppercase = nullptr;

 private:
  QWidget *BuildAnalysis();
  QWidget *BuildText();
  QWidget *BuildSpeller();
  QCheckBox *BoundCheck(QWidget *parent, const char *caption, const char *name,
                        bool Options::*field, bool recount);
  QSpinBox *BoundSpin(QWidget *parent, const char *name, int Options::*field, int low, int high,
                      bool recount);
  void BoundRadios(QRadioButton *whenTrue, QRadioButton *whenFalse, bool Options::*field);
  void Changed(bool recount);
  void ValidChar2KeyPress(const QString &text);

  OptionsPageContext Ctx;
  std::vector<std::function<void()>> Redraws;
  bool Filling = false;
};

}  // namespace kelvanor::app::ui
