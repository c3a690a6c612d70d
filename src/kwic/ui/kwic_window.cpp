/*
 * Builds the "Window definition" dialog: a spin box for the words kept on each side (1 to 50,
 * starting at 5), a sentence check box and an OK button that accepts. It holds no logic of its
 * own; the page fills the controls from the options and reads them after exec returns, however the
 * dialog was closed.
 */
#include "kwic/ui/kwic_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kelvanor::kwic::ui {

TKWICwindow::TKWICwindow(QWidget *parent) : QDialog(parent) {
  setObjectName("KWICwindow");
  setWindowTitle("Window definition");
  auto *layout = new QVBoxLayout(this);
  auto *row = new QHBoxLayout;
  auto *keep = new QLabel("Keep up to", this);
  NbWords = new QSpinBox(this);
  NbWords->setObjectName("NbWords");
  NbWords->setRange(1, 50);
  NbWords->setValue(5);
  keep->setBuddy(NbWords);
  row->addWidget(keep);
  row->addWidget(NbWords);
  row->addWidget(new QLabel("words", this));
  row->addStretch();
  layout->addLayout(row);
  WithinSentence = new QCheckBox("within same sentence", this);
  WithinSentence->setObjectName("WithinSentence");
  layout->addWidget(WithinSentence);
  OkButton = new QPushButton("OK", this);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  layout->addLayout(buttons);
  // Only OK accepts. The page ignores the result and reads the controls either way.
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kelvanor::kwic::ui
