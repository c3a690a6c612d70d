/*
 * Builds the "Save information" dialog in three boxes (word count, KWIC list, tables to disk) and
 * moves the choices between the dialog and app::Options. Prepare copies the options into the
 * controls and keeps the SaveOffer. ResetElements reads that offer for every enabling rule.
 * StoreTo copies the controls back into the options. ResetElements runs again on each toggle of
 * the boxes and radios it depends on, so Prepare must come before exec for the offer to count;
 * until then the offer holds its defaults, which enable nothing that needs results.
 */
#include "output/ui/save_info_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/ui/qt_user_interface.h"

namespace kelvanor::output::ui {

using app::ui::FromQt;
using app::ui::ToQt;

namespace {

// Letters and "_" only, at most 6, shown in upper case.
class PrefixValidator : public QRegularExpressionValidator {
 public:
  // The pattern admits zero to six letters or underscores, so an empty box validates; StoreTo then
  // keeps the stored prefix.
  explicit PrefixValidator(QObject *parent)
      : QRegularExpressionValidator(QRegularExpression("[A-Za-z_]{0,6}"), parent) {}
  void fixup(QString &input) const override { input = input.toUpper(); }
  // The input is upper-cased in place before the pattern is checked, so typed "wd_a" shows, and is
  // stored, as "WD_A".
  State validate(QString &input, int &pos) const override {
    input = input.toUpper();
    return QRegularExpressionValidator::validate(input, pos);
  }
};

}  // namespace

// A Qt file-dialog filter: entries split by ";;", each a caption with its glob pattern in
// brackets.
const char *TSaveInfoDlg::SaveTableFilter() {
  return "ASCII file (*.TXT);;Tab delimited (*.TAB);;Comma delimited (*.CSV);;HTML file (*.HTM)";
}

TSaveInfoDlg::TSaveInfoDlg(QWidget *parent) : QDialog(parent) {
  setObjectName("TSaveInfoDlg");
  setWindowTitle("Save information");
  auto *layout = new QVBoxLayout(this);

  auto *word = new QGroupBox(this);
  auto *wordGrid = new QGridLayout(word);
  SaveWord = new QCheckBox("Save word count", word);
  SaveWord->setObjectName("SaveWord");
  DestinationLabel = new QLabel("Destination:", word);
  AppendTo = new QRadioButton("Append to current file", word);
  AppendTo->setObjectName("AppendTo");
  CreateNew = new QRadioButton("Create a new data file", word);
  CreateNew->setObjectName("CreateNew");
  // The word box holds four radios, so each pair gets its own button group and is exclusive only
  // with its partner; the two KWIC radios are alone in their box and rely on Qt's exclusivity
  // among sibling radios.
  auto *destination = new QButtonGroup(word);
  destination->addButton(AppendTo);
  destination->addButton(CreateNew);
  DataLabel = new QLabel("Data to save:", word);
  TypeOfData = new QComboBox(word);
  TypeOfData->setObjectName("TypeOfData");
  TypeOfData->addItems({"Word frequency", "Record occurence", "Percent of all words"});
  NamesLabel = new QLabel("Variable names:", word);
  UsePrefix = new QRadioButton("Prefix", word);
  UsePrefix->setObjectName("UsePrefix");
  UseWord = new QRadioButton("Word", word);
  UseWord->setObjectName("UseWord");
  auto *names = new QButtonGroup(word);
  names->addButton(UsePrefix);
  names->addButton(UseWord);
  VarPrefix = new QLineEdit("WORD", word);
  VarPrefix->setObjectName("VarPrefix");
  // The length cap and the validator both limit the prefix to six characters.
  VarPrefix->setMaxLength(6);
  VarPrefix->setValidator(new PrefixValidator(VarPrefix));
  VarPrefix->setMaximumWidth(90);
  wordGrid->addWidget(SaveWord, 0, 0, 1, 3);
  wordGrid->addWidget(DestinationLabel, 1, 0);
  wordGrid->addWidget(AppendTo, 1, 1);
  wordGrid->addWidget(CreateNew, 1, 2);
  wordGrid->addWidget(DataLabel, 2, 0);
  wordGrid->addWidget(TypeOfData, 2, 1, 1, 2);
  wordGrid->addWidget(NamesLabel, 3, 0);
  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(UsePrefix);
  nameRow->addWidget(VarPrefix);
  nameRow->addWidget(UseWord);
  nameRow->addStretch();
  wordGrid->addLayout(nameRow, 3, 1, 1, 2);
  layout->addWidget(word);

  auto *kwic = new QGroupBox(this);
  auto *kwicGrid = new QGridLayout(kwic);
  SaveKwic = new QCheckBox("Save KWIC list in a new data file", kwic);
  SaveKwic->setObjectName("SaveKwic");
  AllWords = new QRadioButton("All included keywords", kwic);
  AllWords->setObjectName("AllWords");
  CurrentWord = new QRadioButton("Current KWIC list", kwic);
  CurrentWord->setObjectName("CurrentWord");
  kwicGrid->addWidget(SaveKwic, 0, 0, 1, 2);
  kwicGrid->addWidget(AllWords, 1, 0);
  kwicGrid->addWidget(CurrentWord, 1, 1);
  layout->addWidget(kwic);

  auto *disk = new QGroupBox(this);
  auto *diskGrid = new QGridLayout(disk);
  SaveToDisk = new QCheckBox("Save tables to disk", disk);
  SaveToDisk->setObjectName("SaveToDisk");
  SaveWC = new QCheckBox("Word count", disk);
  SaveWC->setObjectName("SaveWC");
  SaveCT = new QCheckBox("Crosstabulation", disk);
  SaveCT->setObjectName("SaveCT");
  SaveKW = new QCheckBox("KWIC list", disk);
  SaveKW->setObjectName("SaveKW");
  diskGrid->addWidget(SaveToDisk, 0, 0, 1, 3);
  diskGrid->addWidget(SaveWC, 1, 0);
  diskGrid->addWidget(SaveCT, 1, 1);
  diskGrid->addWidget(SaveKW, 1, 2);
  layout->addWidget(disk);

  auto *buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  // A switch between two radios toggles both, so ResetElements runs twice with the same result; it
  // only reads the controls and the offer.
  for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
           SaveWord, SaveKwic, SaveToDisk, UsePrefix, UseWord, AllWords, CurrentWord})
    connect(b, &QAbstractButton::toggled, this, [this] { ResetElements(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSaveInfoDlg::Prepare(const app::Options &options, const SaveOffer &offer) {
  Offer = offer;
  // Exactly one radio of each pair is checked here, so no group starts with none chosen.
  SaveWord->setChecked(options.SaveWord);
  (options.AppendTo ? AppendTo : CreateNew)->setChecked(true);
  AppendTo->setToolTip("Add the word count to the data file as new variables");
  // Clamped to 0..2, the indexes of the three TypeOfData entries; a stored 5 shows "Percent of all
  // words".
  TypeOfData->setCurrentIndex(std::clamp(options.TypeOfData, 0, 2));
  (options.UsePrefix ? UsePrefix : UseWord)->setChecked(true);
  VarPrefix->setText(ToQt(options.VarPrefix).toUpper());
  SaveKwic->setChecked(options.SaveKwic);
  // These two lines only steer the radio choice just below; ResetElements at the end also requires
  // SaveKwic to be checked and overrides them.
  CurrentWord->setEnabled(offer.KwicRows > 2);
  // CurrentWord is checked when AllWords is unavailable, or when the options ask for it and it is
  // available. For example, with IncludedWords true, KwicRows 2 and options.AllWords false,
  // CurrentWord is disabled, so AllWords is checked.
  AllWords->setEnabled(offer.IncludedWords);
  if (!AllWords->isEnabled() || (options.AllWords == false && CurrentWord->isEnabled()))
    CurrentWord->setChecked(true);
  else
    AllWords->setChecked(true);
  SaveToDisk->setChecked(options.SaveToDisk);
  SaveWC->setChecked(options.SaveWC);
  SaveCT->setChecked(options.SaveCT);
  SaveKW->setChecked(options.SaveKW);
  ResetElements();
}

void TSaveInfoDlg::StoreTo(app::Options &options) const {
  options.SaveWord = SaveWord->isChecked();
  options.AppendTo = AppendTo->isChecked();
  options.TypeOfData = TypeOfData->currentIndex();
  options.UsePrefix = UsePrefix->isChecked();
  // An empty box leaves the stored prefix as it was.
  if (!VarPrefix->text().isEmpty()) options.VarPrefix = FromQt(VarPrefix->text().toUpper());
  options.SaveKwic = SaveKwic->isChecked();
  // Disabled controls keep their checked state and are written out as they stand.
  options.AllWords = AllWords->isChecked();
  options.SaveToDisk = SaveToDisk->isChecked();
  options.SaveWC = SaveWC->isChecked();
  options.SaveCT = SaveCT->isChecked();
  options.SaveKW = SaveKW->isChecked();
}

// Recomputes the enabling from the current checks and the kept offer; it never unchecks anything.
void TSaveInfoDlg::ResetElements() {
  const bool word = SaveWord->isChecked();
  for (QWidget *w :
       std::initializer_list<QWidget *>{DestinationLabel, AppendTo, CreateNew, DataLabel,
                                        TypeOfData, NamesLabel, UsePrefix, UseWord})
    w->setEnabled(word);
  // While names come from the words, the prefix box is hidden rather than only disabled.
  VarPrefix->setVisible(UsePrefix->isChecked());
  VarPrefix->setEnabled(word);
  // The KWIC box can be ticked if either source exists. KwicRows counts the header, so KwicRows 3
  // (header plus two rows) makes the current list available.
  SaveKwic->setEnabled(Offer.IncludedWords || Offer.KwicRows > 2);
  AllWords->setEnabled(SaveKwic->isChecked() && Offer.IncludedWords);
  CurrentWord->setEnabled(SaveKwic->isChecked() && Offer.KwicRows > 2);
  const bool disk = SaveToDisk->isChecked();
  SaveWC->setEnabled(disk);
  // The crosstab and KWIC tables need their results to exist as well as SaveToDisk to be checked.
  SaveCT->setEnabled(disk && Offer.CrosstabBuilt);
  SaveKW->setEnabled(disk && Offer.KwicRows > 2);
}

}  // namespace kelvanor::output::ui
