#include "dict/ui/new_word.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/ui/qt_user_interface.h"
#include "dict/ui/typed_text.h"

namespace kelvanor::dict::ui {

using app::ui::FromQt;
using app::ui::ToQt;

TNewWord::TNewWord(std::function<std::string(const std::string &)> prepare, QWidget *parent)
    : QDialog(parent) {
  setObjectName("NewWord");
  setWindowTitle("Add new words");
  auto *layout = new QVBoxLayout(this);
  auto *label = new QLabel("New words:", this);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setMinimumWidth(320);
  Edit1->setValidator(new TypedTextValidator(std::move(prepare), QString(), Edit1));
  label->setBuddy(Edit1);
  auto *buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  buttons->button(QDialogButtonBox::Help)->setObjectName("HelpBtn");
  buttons->button(QDialogButtonBox::Help)->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Escape is Cancel wherever the focus is: the text box would otherwise keep it.
  new QShortcut(QKeySequence::Cancel, this, this, &QDialog::reject, Qt::WidgetWithChildrenShortcut);
  layout->addWidget(label);
  layout->addWidget(Edit1);
  layout->addSpacing(6);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<std::string> TNewWord::Ask(const std::string &initial) {
  Edit1->setText(ToQt(initial));
  Edit1->selectAll();
  Edit1->setFocus();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(Edit1->text());
}

}  // namespace kelvanor::dict::ui
