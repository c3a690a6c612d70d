#pragma once

// "Record Filter" (`TOpFilter`): the expression edit with its token buttons, digit pad, field and
// function lists and history, and the "Codes:" group. "&Apply" and "&Ignore" hand the request to
// `OnApply`; an invalid expression keeps the dialog open with the caret at the fault.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "output/record_filter.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kelvanor::xbase {
class Table;
}

namespace kelvanor::output::ui {

class TOpFilter : public QDialog {
  Q_OBJECT
 public:
  explicit TOpFilter(QWidget *parent = nullptr);

  // Fills the dialog for an opening: the table's fields, the code items ("" first), the
  // expression in force, the codes chosen before and the history of the option file.
  void Prepare(const xbase::Table *table, const std::vector<std::string> &codeItems,
               const std::string &expression, const RecordFilterState &codes,
               const std::vector<std::string> &history);
  // The request the controls describe ("&Ignore" when ignore is set).
  FilterRequest Request(bool ignore) const;

  // Carries out "&Apply" / "&Ignore"; the dialog closes unless the result is Invalid or Failed.
  std::function<FilterResult(const FilterRequest &)> OnApply;
  // Which button closed the dialog last: 1 "&Apply", 2 "&Ignore", 0 " Cancel ".
  int Closing = 0;

  // Inserts a token (a button's, a list item's) at the remembered selection of `Condition1`.
  void InsertAtCaret(const std::string &token);
  void DigitClick(char digit);
  void ListTypeChange();
  void CodeList1Change();

  QComboBox *Condition = nullptr;  // "Record &Filter:" history
  QLineEdit *Condition1 = nullptr;
  QComboBox *ListType = nullptr;
  QListWidget *FieldList = nullptr;
  QCheckBox *Sorted = nullptr;
  QListWidget *FunctionList = nullptr;
  // Small buttons: the token and digit buttons are narrower than a dialog button.
  std::vector<QToolButton *> OperatorButtons;
  std::vector<QToolButton *> DigitButtons;
  QGroupBox *Codes = nullptr;
  QRadioButton *Contains = nullptr;
  QRadioButton *DoNotContains = nullptr;
  QComboBox *CodeList1 = nullptr;
  QComboBox *CodeBoolean = nullptr;
  QComboBox *CodeList2 = nullptr;
  QPushButton *ApplyBtn = nullptr;
  QPushButton *IgnoreBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *HelpBtn = nullptr;

 private:
  void Finish(bool ignore);
  void RememberSelection();
  const xbase::Table *Table = nullptr;
  std::size_t SelStart = 0;
  std::size_t SelLength = 0;
};

}  // namespace kelvanor::output::ui
