#include "output/ui/output_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/qt_user_interface.h"

namespace kelvanor::output::ui {

using app::ui::ToQt;

namespace {

// A grid's description sits under its check box, indented to the check box's text.
QLabel *Description(QWidget *parent, const char *name) {
  auto *label = new QLabel(parent);
  label->setObjectName(name);
  label->setIndent(24);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
  label->setPalette(palette);
  return label;
}

}  // namespace

TOutputDlg::TOutputDlg(QWidget *parent) : QDialog(parent) {
  setObjectName("OutputDlg");
  setWindowTitle("Output Dialog");
  auto *layout = new QVBoxLayout(this);
  auto *group = new QGroupBox("Output to DORAVEL notebook", this);
  auto *groupLayout = new QVBoxLayout(group);
  auto check = [&](const char *caption, const char *name) {
    auto *box = new QCheckBox(caption, group);
    box->setObjectName(name);
    groupLayout->addWidget(box);
    return box;
  };
  SaveKelvanor = check("Word count statistics", "SaveKelvanor");
  SaveFrequencyMatrix = check("Current frequency matrix:", "SaveFrequencyMatrix");
  Label2 = Description(group, "Label2");
  groupLayout->addWidget(Label2);
  OutputDendrogram = check("Word dendrogram", "OutputDendrogram");
  SaveCrossMatrix = check("Current crosstabulation matrix:", "SaveCrossMatrix");
  Label3 = Description(group, "Label3");
  groupLayout->addWidget(Label3);
  SaveKwic = check("Current keyword-in-context matrix:", "SaveKwic");
  Label1 = Description(group, "Label1");
  groupLayout->addWidget(Label1);
  layout->addWidget(group);

  auto *buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = buttons->button(QDialogButtonBox::Cancel);
  CancelBtn->setObjectName("CancelBtn");
  HelpBtn = buttons->button(QDialogButtonBox::Help);
  HelpBtn->setObjectName("HelpBtn");
  HelpBtn->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(420);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TOutputDlg::Prepare(const OutputOffer &offer) {
  for (QCheckBox *box :
       {SaveKelvanor, SaveFrequencyMatrix, OutputDendrogram, SaveCrossMatrix, SaveKwic})
    box->setChecked(true);
  OutputDendrogram->setChecked(offer.ClusteringCurrent);
  SaveCrossMatrix->setEnabled(offer.CrossMatrixBuilt);
  SaveKwic->setEnabled(offer.KwicListBuilt);
  Label2->setText(ToQt(offer.FrequencyMatrixText));
  Label3->setText(ToQt(offer.CrossMatrixText));
  Label1->setText(ToQt(offer.KwicText));
  Label3->setEnabled(offer.CrossMatrixBuilt);
  Label1->setEnabled(offer.KwicListBuilt);
}

OutputChoice TOutputDlg::Choice() const {
  OutputChoice choice;
  choice.SaveKelvanor = SaveKelvanor->isChecked();
  choice.SaveFrequencyMatrix = SaveFrequencyMatrix->isChecked();
  choice.OutputDendrogram = OutputDendrogram->isChecked();
  choice.SaveCrossMatrix = SaveCrossMatrix->isEnabled() && SaveCrossMatrix->isChecked();
  choice.SaveKwic = SaveKwic->isEnabled() && SaveKwic->isChecked();
  return choice;
}

}  // namespace kelvanor::output::ui
