#pragma once

// The way in without a host: the "Open data file" dialog for an xBase table, then the field
// chooser, which lists the table's fields and builds the command line a host would have passed
// (data file, text variables, "/", crosstab variables in the order ticked).

#include <QDialog>
#include <string>
#include <vector>

#include "app/field_choice.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kelvanor::app::ui {

class TFieldChooser : public QDialog {
  Q_OBJECT
 public:
  // `dataFile` names the table, `offers` its fields. The first text field starts ticked.
  TFieldChooser(const std::string &dataFile, const FieldOffers &offers, QWidget *parent = nullptr);

  // The command line of the fields ticked (valid after OK).
  std::vector<std::string> CommandLine() const;

  QLabel *FileLabel = nullptr;
  QListWidget *TextFields = nullptr;
  QListWidget *CrossFields = nullptr;
  QLabel *CrossOrder = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;

 private:
  void Update();
  std::string DataFile;
  // Crosstab fields in the order they were ticked.
  std::vector<std::string> CrossChosen;
};

// The whole way in: asks for a data file (starting in the folder used last, remembered in the
// Windows folder) and its fields until the person chooses or cancels. Returns the command line,
// or an empty one when the person cancelled.
std::vector<std::string> ChooseDataAndFields(QWidget *parent = nullptr);

}  // namespace kelvanor::app::ui
