#pragma once

// `TKWICwindow` ("Window definition"): how many words the "Window of n words" context keeps on
// each side, and whether it stays within the sentence.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace kelvanor::kwic::ui {

class TKWICwindow : public QDialog {
  Q_OBJECT
 public:
  explicit TKWICwindow(QWidget *parent = nullptr);
  QSpinBox *NbWords = nullptr;          // "Keep up to" ... "words", 1 to 50
  QCheckBox *WithinSentence = nullptr;  // "within same sentence"
  QPushButton *OkButton = nullptr;
};

}  // namespace kelvanor::kwic::ui
