/*
 * Builds the Options page: a notebook of three scrolled sub-pages (Analysis, Text,
 * Speller/Thesaurus) whose controls edit the Options held in the page's context. Most controls are
 * bound two ways: a control signal writes an option member through a pointer-to-member and calls
 * Changed, and a closure stored in Redraws copies that member back into the control. Changed may
 * mark a recount, calls the context's Changed hook, then calls Refresh. Refresh runs every redraw
 * under the Filling flag, so the signals those writes fire do not write back, and then applies the
 * level range, visibility and greyed state from ComputeOptionsView. The builders must run before
 * the first Refresh, because Refresh uses the controls and redraws they create.
 */
#include "app/ui/options_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

#include "app/ui/qt_user_interface.h"
#include "core/text.h"

namespace kelvanor::app::ui {

namespace {

// "&Valid characters:" holds characters that may continue a word: never the blank or a letter
// A-Z (letters are word characters anyway); what is typed is shown upper-cased.
class ValidCharsValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Drops blanks and ASCII letters, upper-cases every other character with core::UpperChar and
  // keeps only its first occurrence, so the field never holds a duplicate. For example, "a;b;x."
  // becomes ";." and "q-Q" becomes "-". The result is written back into `input` and always
  // reported Acceptable, so the edit is never refused.
  State validate(QString &input, int &pos) const override {
    std::string text = FromQt(input);
    std::string kept;
    for (char c : text) {
      const bool asciiLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (c == ' ' || asciiLetter) continue;
      // Duplicates are checked after upper-casing, so two characters that upper-case to the same
      // one are kept once.
      if (kept.find(core::UpperChar(c)) == std::string::npos) kept += core::UpperChar(c);
    }
    const QString converted = ToQt(kept);
    // The caret moves left by the number of characters removed and never goes below 0. For
    // example, typing "a" at the end of ";." gives ";.a" with pos 3; the result ";." has one
    // character fewer, so pos becomes 2.
    if (converted.size() < input.size())
      pos = std::max(0, pos - int(input.size() - converted.size()));
    input = converted;
    return Acceptable;
  }
};

// The parent takes ownership of the group box, so the caller never deletes it.
QGroupBox *Group(QWidget *parent, const char *title) {
  auto *group = new QGroupBox(title, parent);
  return group;
}

}  // namespace

// The builders fill Redraws and create the controls that Refresh uses, so Refresh must come last.
// Each sub-page is built without a parent and is owned by its scroll area once it is set there.
TOptionsPage::TOptionsPage(OptionsPageContext context, QWidget *parent)
    : QWidget(parent), Ctx(std::move(context)) {
  setObjectName("OptionsPage");
  auto *layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName("OptionsNotebook");
  // In a window narrower than a sub-page needs, the sub-page scrolls rather than cutting its
  // captions.
  auto scrollable = [](QWidget *page) {
    auto *area = new QScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
  };
  Notebook->addTab(scrollable(BuildAnalysis()), "Analysis");
  Notebook->addTab(scrollable(BuildText()), "Text");
  Notebook->addTab(scrollable(BuildSpeller()), "Speller/Thesaurus");
  layout->addWidget(Notebook);
  // Fills every control from the options before the page is first shown.
  Refresh();
}

// Shows the Analysis sub-page, which is the first tab added in the constructor.
void TOptionsPage::OpenAnalysis() {
  Notebook->setCurrentIndex(0);
}

// Does nothing while Refresh is writing controls. Otherwise it marks a recount only when `recount`
// is set, and then redraws the whole page, because one option can change another control's
// visibility, range or state.
void TOptionsPage::Changed(bool recount) {
  if (Filling) return;
  if (recount && Ctx.MarkRecountNeeded) Ctx.MarkRecountNeeded();
  if (Ctx.Changed) Ctx.Changed();
  Refresh();
}

// Makes a check box bound to the bool option `field`. The toggled handler ignores programmatic
// changes made during Refresh. `recount` decides whether a change makes the counted results stale.
QCheckBox *TOptionsPage::BoundCheck(QWidget *parent, const char *caption, const char *name,
                                    bool Options::*field, bool recount) {
  auto *box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  connect(box, &QCheckBox::toggled, this, [this, field, recount](bool on) {
    if (Filling) return;
    Ctx.Opts.*field = on;
    Changed(recount);
  });
  // Runs in Refresh, in the order the controls were bound.
  Redraws.push_back([this, box, field] { box->setChecked(Ctx.Opts.*field); });
  return box;
}

// Like BoundCheck for an int option, with the spin box limited to [low, high]; setValue clamps a
// stored value that falls outside that range.
QSpinBox *TOptionsPage::BoundSpin(QWidget *parent, const char *name, int Options::*field, int low,
                                  int high, bool recount) {
  auto *spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(low, high);
  spin->setMinimumWidth(70);
  connect(spin, &QSpinBox::valueChanged, this, [this, field, recount](int value) {
    if (Filling) return;
    Ctx.Opts.*field = value;
    Changed(recount);
  });
  Redraws.push_back([this, spin, field] { spin->setValue(Ctx.Opts.*field); });
  return spin;
}

// Binds a pair of radio buttons to one bool: the option is true when `whenTrue` is checked. Every
// change marks a recount.
void TOptionsPage::BoundRadios(QRadioButton *whenTrue, QRadioButton *whenFalse,
                               bool Options::*field) {
  auto *group = new QButtonGroup(this);
  group->addButton(whenTrue);
  group->addButton(whenFalse);
  // Only `whenTrue` is connected. The exclusive QButtonGroup unchecks it when `whenFalse` is
  // chosen, and that emits toggled(false), which stores false.
  connect(whenTrue, &QRadioButton::toggled, this, [this, field](bool on) {
    if (Filling) return;
    Ctx.Opts.*field = on;
    Changed(true);
  });
  Redraws.push_back([this, whenTrue, whenFalse, field] {
    whenTrue->setChecked(Ctx.Opts.*field);
    whenFalse->setChecked(!(Ctx.Opts.*field));
  });
}

QWidget *TOptionsPage::BuildAnalysis() {
  auto *page = new QWidget;
  page->setObjectName("Analysis");
  auto *layout = new QGridLayout(page);

  // The inclusion dictionary's level and naming.
  auto *dictionary = Group(page, "Categories");
  auto *dictLayout = new QVBoxLayout(dictionary);
  auto *levelRow = new QHBoxLayout;
  IncludeLevelLabel = new QLabel("Level of analysis:", dictionary);
  // The level is not bound through BoundSpin, because Refresh sets its range and clamps its value
  // to the levels of the dictionary.
  IncludeLevel = new QSpinBox(dictionary);
  IncludeLevel->setObjectName("IncludeLevel");
  IncludeLevel->setMinimumWidth(70);
  IncludeLevelLabel->setBuddy(IncludeLevel);
  // `IncludeLevelChange`: the level decides which categories are counted.
  connect(IncludeLevel, &QSpinBox::valueChanged, this, [this](int value) {
    if (Filling) return;
    Ctx.Opts.IncludeLevel = value;
    Changed(true);
  });
  levelRow->addWidget(IncludeLevelLabel);
  levelRow->addWidget(IncludeLevel);
  levelRow->addStretch();
  dictLayout->addLayout(levelRow);
  CatOnly = BoundCheck(dictionary, "Categories only", "CatOnly", &Options::CatOnly, true);
  Collapse = BoundCheck(dictionary, "Use full path as category name", "Collapse",
                        &Options::Collapse, true);
  ExcludeCName = BoundCheck(dictionary, "Exclude words equal to category names from categories",
                            "ExcludeCName", &Options::ExcludeCName, true);
  dictLayout->addWidget(CatOnly);
  dictLayout->addWidget(Collapse);
  dictLayout->addWidget(ExcludeCName);
  dictLayout->addStretch();

  // The thresholds of the included items.
  auto *thresholds = Group(page, "Included words");
  auto *thLayout = new QGridLayout(thresholds);
  ForceInclude = new QCheckBox("Add words with:", thresholds);
  ForceInclude->setObjectName("ForceInclude");
  // This uses clicked rather than toggled, so only a person's click stores the option; Refresh's
  // setCheckState, including the partly checked state, never writes it back. This box is drawn by
  // Refresh itself and has no entry in Redraws.
  connect(ForceInclude, &QCheckBox::clicked, this, [this](bool on) {
    if (Filling) return;
    Ctx.Opts.ForceInclude = on;
    Changed(true);
  });
  MinStatF = new QRadioButton("frequency", thresholds);
  MinStatF->setObjectName("MinStatF");
  MinStatR = new QRadioButton("record occurence higher or equal to:", thresholds);
  MinStatR->setObjectName("MinStatR");
  BoundRadios(MinStatF, MinStatR, &Options::MinStatF);
  // With MinStat 5 and "frequency" chosen, words whose frequency is at least 5 are included.
  MinStat = BoundSpin(thresholds, "MinStat", &Options::MinStat, 1, 10000, true);
  ForceExclude =
      BoundCheck(thresholds, " Remove words with:", "ForceExclude", &Options::ForceExclude, true);
  MinStatF2 = new QRadioButton("frequency", thresholds);
  MinStatF2->setObjectName("MinStatF2");
  MinStatR2 = new QRadioButton("record occurence less than:", thresholds);
  MinStatR2->setObjectName("MinStatR2");
  BoundRadios(MinStatF2, MinStatR2, &Options::MinStatF2);
  MinStat2 = BoundSpin(thresholds, "MinStat2", &Options::MinStat2, 1, 10000, true);
  thLayout->addWidget(ForceInclude, 0, 0, 1, 3);
  thLayout->addWidget(MinStatF, 1, 1, 1, 2);
  thLayout->addWidget(MinStatR, 2, 1);
  thLayout->addWidget(MinStat, 2, 2);
  thLayout->addWidget(ForceExclude, 3, 0, 1, 3);
  thLayout->addWidget(MinStatF2, 4, 1, 1, 2);
  thLayout->addWidget(MinStatR2, 5, 1);
  thLayout->addWidget(MinStat2, 5, 2);
  // The empty, narrow column 0 indents the radio buttons and spin boxes under the check box they
  // belong to.
  thLayout->setColumnMinimumWidth(0, 16);
  thLayout->setColumnStretch(1, 1);
  thLayout->setRowStretch(6, 1);

  // Which records are read and what the run keeps.
  auto *records = Group(page, "Records");
  auto *recLayout = new QGridLayout(records);
  SampleOnly =
      BoundCheck(records, "Random &sample: 1 out of:", "SampleOnly", &Options::SampleOnly, true);
  SkipSize = BoundSpin(records, "SkipSize", &Options::SkipSize, 1, 100, true);
  UncodedInfo = BoundCheck(records, "Don't process uncoded words ", "UncodedInfo",
                           &Options::UncodedInfo, true);
  CrossInfo = BoundCheck(records, "Disable crosstab and cluster (faster)", "CrossInfo",
                         &Options::CrossInfo, true);
  recLayout->addWidget(SampleOnly, 0, 0);
  recLayout->addWidget(SkipSize, 0, 1);
  recLayout->addWidget(UncodedInfo, 1, 0, 1, 2);
  recLayout->addWidget(CrossInfo, 2, 0, 1, 2);
  recLayout->setColumnStretch(2, 1);
  recLayout->setRowStretch(3, 1);

  auto *space = Group(page, "Working space");
  auto *spaceLayout = new QVBoxLayout(space);
  WorkInMemory = new QRadioButton("Memory (faster)", space);
  WorkInMemory->setObjectName("WorkInMemory");
  WorkOnDisk = new QRadioButton("Disk (slower)", space);
  WorkOnDisk->setObjectName("WorkOnDisk");
  // The arguments are reversed relative to the layout order: Options::WorkOnDisk is true when
  // "Disk (slower)" is checked.
  BoundRadios(WorkOnDisk, WorkInMemory, &Options::WorkOnDisk);
  spaceLayout->addWidget(WorkInMemory);
  spaceLayout->addWidget(WorkOnDisk);
  spaceLayout->addStretch();

  // The long captions of the category rules take the whole width.
  layout->addWidget(dictionary, 0, 0, 1, 2);
  // The thresholds group spans both rows of column 0, next to the Records and Working space groups
  // stacked in column 1.
  layout->addWidget(thresholds, 1, 0, 2, 1);
  layout->addWidget(records, 1, 1);
  layout->addWidget(space, 2, 1);
  layout->setRowStretch(3, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  return page;
}

QWidget *TOptionsPage::BuildText() {
  auto *page = new QWidget;
  page->setObjectName("Text");
  auto *layout = new QGridLayout(page);

  auto *characters = Group(page, "Characters");
  auto *charLayout = new QGridLayout(characters);
  ProcessNumeric = BoundCheck(characters, "Accept &numeric characters", "ProcessNumeric",
                              &Options::ProcessNumeric, true);
  auto *validLabel = new QLabel("&Valid characters:", characters);
  ValidChar2 = new QLineEdit(characters);
  ValidChar2->setObjectName("ValidChar2");
  // The validator cleans the text before textEdited is emitted, so the option always receives the
  // cleaned characters.
  ValidChar2->setValidator(new ValidCharsValidator(ValidChar2));
  ValidChar2->setMaximumWidth(120);
  validLabel->setBuddy(ValidChar2);
  // textEdited fires only for typing, not for setText, so the redraw below does not store the
  // option again.
  connect(ValidChar2, &QLineEdit::textEdited, this,
          [this](const QString &text) { ValidChar2KeyPress(text); });
  Redraws.push_back([this] {
    // The text is reset only when it differs. Otherwise every keystroke, through Changed and
    // Refresh, would call setText and move the caret to the end.
    if (ValidChar2->text() != ToQt(Ctx.Opts.ValidChar2))
      ValidChar2->setText(ToQt(Ctx.Opts.ValidChar2));
  });
  CaseSensitive =
      BoundCheck(characters, "Case sensitive", "CaseSensitive", &Options::CaseSensitive, true);
  charLayout->addWidget(ProcessNumeric, 0, 0, 1, 2);
  charLayout->addWidget(validLabel, 1, 0);
  charLayout->addWidget(ValidChar2, 1, 1);
  charLayout->addWidget(CaseSensitive, 2, 0, 1, 2);
  charLayout->setColumnStretch(2, 1);
  charLayout->setRowStretch(3, 1);

  auto *brackets = Group(page, "Brackets and braces");
  auto *brLayout = new QVBoxLayout(brackets);
  InBraces = BoundCheck(brackets, "Don't process text within &braces", "InBraces",
                        &Options::InBraces, true);
  IgnoreBracket = new QCheckBox("Don't process text within brackets", brackets);
  IgnoreBracket->setObjectName("IgnoreBracket");
  InBracket = new QCheckBox("Process &only text within brackets", brackets);
  InBracket->setObjectName("InBracket");
  // `IgnoreBracketClick` / `InBracketClick`: the two bracket options exclude each other.
  connect(IgnoreBracket, &QCheckBox::toggled, this, [this](bool on) {
    if (Filling) return;
    Ctx.Opts.IgnoreBracket = on;
    // Ticking one bracket option clears the other one in the options; Refresh then unticks the
    // other box.
    if (on) Ctx.Opts.InBracket = false;
    Changed(true);
  });
  connect(InBracket, &QCheckBox::toggled, this, [this](bool on) {
    if (Filling) return;
    Ctx.Opts.InBracket = on;
    if (on) Ctx.Opts.IgnoreBracket = false;
    Changed(true);
  });
  // Both boxes are drawn in a single redraw, so the one cleared by its partner's handler is shown
  // unticked.
  Redraws.push_back([this] {
    IgnoreBracket->setChecked(Ctx.Opts.IgnoreBracket);
    InBracket->setChecked(Ctx.Opts.InBracket);
  });
  brLayout->addWidget(InBraces);
  brLayout->addWidget(IgnoreBracket);
  brLayout->addWidget(InBracket);
  brLayout->addStretch();

  auto *other = Group(page, "Other");
  auto *otherLayout = new QGridLayout(other);
  NoteFieldsLabel = new QLabel("Note taking field:", other);
  NoteFields = new QComboBox(other);
  NoteFields->setObjectName("NoteFields");
  NoteFields->setMinimumWidth(160);
  NoteFieldsLabel->setBuddy(NoteFields);
  connect(NoteFields, &QComboBox::currentTextChanged, this, [this](const QString &text) {
    // clear() in the redraw emits an empty text. Empty text is ignored, so the option is never set
    // to nothing.
    if (Filling || text.isEmpty()) return;
    Ctx.Opts.NoteFields = FromQt(text);
    Changed(false);
  });
  Redraws.push_back([this] {
    std::vector<std::string> items =
        Ctx.NoteFieldItems ? Ctx.NoteFieldItems() : std::vector<std::string>{"<none>"};
    if (NoteFields->count() != int(items.size())) {
      NoteFields->clear();
      for (const std::string &item : items) NoteFields->addItem(ToQt(item));
    }
    // A stored field that is not in the list leaves the current selection as it is.
    const int index = NoteFields->findText(ToQt(Ctx.Opts.NoteFields));
    if (index >= 0) NoteFields->setCurrentIndex(index);
    NoteFieldsLabel->setVisible(Ctx.Opts.NoteVisible);
    NoteFields->setVisible(Ctx.Opts.NoteVisible);
  });
  // This and every Speller/Thesaurus option pass false: changing them calls Changed without
  // marking a recount.
  NoThesaurus =
      BoundCheck(other, "Disable English thesaurus", "NoThesaurus", &Options::NoThesaurus, false);
  otherLayout->addWidget(NoteFieldsLabel, 0, 0);
  otherLayout->addWidget(NoteFields, 0, 1);
  otherLayout->addWidget(NoThesaurus, 1, 0, 1, 2);
  otherLayout->setColumnStretch(2, 1);
  otherLayout->setRowStretch(2, 1);

  layout->addWidget(characters, 0, 0);
  layout->addWidget(brackets, 0, 1);
  layout->addWidget(other, 1, 0, 1, 2);
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  return page;
}

QWidget *TOptionsPage::BuildSpeller() {
  auto *page = new QWidget;
  page->setObjectName("SpellerThesaurus");
  auto *layout = new QGridLayout(page);
  auto *dictionaries = Group(page, "Dictionaries");
  auto *dictLayout = new QGridLayout(dictionaries);
  EnglishDict = BoundCheck(dictionaries, "American", "EnglishDict", &Options::EnglishDict, false);
  BritishDict = BoundCheck(dictionaries, "British", "BritishDict", &Options::BritishDict, false);
  FrenchDict = BoundCheck(dictionaries, "French", "FrenchDict", &Options::FrenchDict, false);
  ItalianDict = BoundCheck(dictionaries, "Italian", "ItalianDict", &Options::ItalianDict, false);
  SpanishDict = BoundCheck(dictionaries, "Spanish", "SpanishDict", &Options::SpanishDict, false);
  GermanDict = BoundCheck(dictionaries, "German", "GermanDict", &Options::GermanDict, false);
  DutchDict = BoundCheck(dictionaries, "Dutch", "DutchDict", &Options::DutchDict, false);
  LegalDict = BoundCheck(dictionaries, "Legal (English)", "LegalDict", &Options::LegalDict, false);
  MedicalDict =
      BoundCheck(dictionaries, "Medical (English)", "MedicalDict", &Options::MedicalDict, false);
  UserDict = BoundCheck(dictionaries, "User: CUSTOM.DIC", "UserDict", &Options::UserDict, false);
  const QList<QCheckBox *> boxes{EnglishDict, BritishDict, FrenchDict, ItalianDict, SpanishDict,
                                 GermanDict,  DutchDict,   LegalDict,  MedicalDict, UserDict};
  // The ten boxes fill five rows and two columns, column by column. For example, i = 7 (Legal)
  // goes to row 7 % 5 = 2, column 7 / 5 = 1.
  for (int i = 0; i < boxes.size(); ++i) dictLayout->addWidget(boxes[i], i % 5, i / 5);

  auto *checking = Group(page, "Options");
  auto *checkLayout = new QVBoxLayout(checking);
  ConfirmAdd = BoundCheck(checking, "Confirm Add", "ConfirmAdd", &Options::ConfirmAdd, false);
  IgnoreNumbers = BoundCheck(checking, "Ignore Words with numbers", "IgnoreNumbers",
                             &Options::IgnoreNumbers, false);
  IgnoreUppercase = BoundCheck(checking, "Ignore Words in Uppercase", "IgnoreUppercase",
                               &Options::IgnoreUppercase, false);
  checkLayout->addWidget(ConfirmAdd);
  checkLayout->addWidget(IgnoreNumbers);
  checkLayout->addWidget(IgnoreUppercase);
  checkLayout->addStretch();

  layout->addWidget(dictionaries, 0, 0);
  layout->addWidget(checking, 0, 1);
  layout->setRowStretch(1, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  return page;
}

// Stores the field's cleaned text and marks a recount. Like every other handler, it does nothing
// while Refresh is filling the controls.
void TOptionsPage::ValidChar2KeyPress(const QString &text) {
  if (Filling) return;
  Ctx.Opts.ValidChar2 = FromQt(text);
  Changed(true);
}

// Filling stays set for the whole method, so no control signal fired here changes the options or
// calls Changed again.
void TOptionsPage::Refresh() {
  Filling = true;
  for (const auto &redraw : Redraws) redraw();
  const OptionsView view = ComputeOptionsView(Ctx.Opts);
  // IncludeLevelMax (1 without a hook) gives the levels of the dictionary loaded last. It is
  // raised to at least 1, so the range is never empty.
  const int levelMax = std::max(Ctx.IncludeLevelMax ? Ctx.IncludeLevelMax() : 1, 1);
  // The levels are those of the dictionary loaded last; a level deeper than it has is brought
  // back to its deepest. Without a dictionary in use the stored level is kept as it is.
  if (Ctx.Opts.SubstitutionActive)
    Ctx.Opts.IncludeLevel = std::min(Ctx.Opts.IncludeLevel, levelMax);
  // With levelMax 3 and a stored level of 5: when substitution is active, the level is clamped to
  // 3 and the range is 1–3. When it is inactive, the range becomes 1–5 and 5 stays as stored.
  IncludeLevel->setRange(
      1, Ctx.Opts.SubstitutionActive ? levelMax : std::max(levelMax, Ctx.Opts.IncludeLevel));
  IncludeLevel->setValue(Ctx.Opts.IncludeLevel);
  IncludeLevelLabel->setVisible(view.IncludeLevelVisible);
  IncludeLevel->setVisible(view.IncludeLevelVisible);
  Collapse->setVisible(view.CollapseVisible);
  CatOnly->setVisible(view.CatOnlyVisible);
  // "Add words with:" shows the greyed state while the inclusion dictionary is off: every word
  // is then added anyway.
  ForceInclude->setTristate(view.ForceIncludeGrayed);
  // Tristate is switched off again when the box is not greyed, so a person's clicks only ever
  // alternate between checked and unchecked.
  ForceInclude->setCheckState(view.ForceIncludeGrayed ? Qt::PartiallyChecked
                              : Ctx.Opts.ForceInclude ? Qt::Checked
                                                      : Qt::Unchecked);
  ForceInclude->setEnabled(!view.ForceIncludeGrayed);
  Filling = false;
}

}  // namespace kelvanor::app::ui
