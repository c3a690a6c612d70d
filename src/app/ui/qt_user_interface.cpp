#include "app/ui/qt_user_interface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include "core/text.h"

namespace kelvanor::app::ui {

QString ToQt(const std::string &cp1252) {
  return QString::fromStdString(core::Cp1252ToUtf8(cp1252));
}

std::string FromQt(const QString &text) {
  return core::Utf8ToCp1252(text.toStdString());
}

namespace {

QMessageBox::StandardButton ButtonOf(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return QMessageBox::Ok;
    case Answer::Cancel:
      return QMessageBox::Cancel;
    case Answer::Yes:
      return QMessageBox::Yes;
    case Answer::No:
      return QMessageBox::No;
    case Answer::Abort:
      return QMessageBox::Abort;
    case Answer::Retry:
      return QMessageBox::Retry;
    case Answer::Ignore:
      return QMessageBox::Ignore;
    case Answer::All:
      return QMessageBox::YesToAll;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information:
      return QMessageBox::Information;
    case MessageKind::Warning:
      return QMessageBox::Warning;
    case MessageKind::Error:
      return QMessageBox::Critical;
    case MessageKind::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// A file filter "Name (*.EXT)" also matches the lower-case extension (and "*.ext" the upper
// case one): files from Windows come in any case, and the file system here tells them apart.
QString FilterOf(const std::string &filter) {
  QString text = ToQt(filter);
  const int open = text.indexOf('(');
  const int close = text.lastIndexOf(')');
  if (open < 0 || close < open) return text;
  const QStringList patterns = text.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts);
  QStringList all = patterns;
  for (const QString &pattern : patterns)
    if (pattern.toLower() != pattern)
      all << pattern.toLower();
    else if (pattern.toUpper() != pattern)
      all << pattern.toUpper();
  return text.left(open + 1) + all.join(' ') + text.mid(close);
}

}  // namespace

void QtUserInterface::ShowError(const std::string &text) {
  QApplication::beep();
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), ToQt(text), QMessageBox::Ok,
                  Window);
  box.exec();
}

Answer QtUserInterface::Ask(const std::string &text, MessageKind kind,
                            const std::vector<Answer> &buttons) {
  QMessageBox box(IconOf(kind), QStringLiteral("Kelvanor"), ToQt(text), QMessageBox::NoButton,
                  Window);
  for (Answer answer : buttons) box.addButton(ButtonOf(answer));
  if (!buttons.empty()) box.setDefaultButton(ButtonOf(buttons.front()));
  const int chosen = box.exec();
  for (Answer answer : buttons)
    if (chosen == ButtonOf(answer)) return answer;
  // A box closed without a button gives its last button, the refusal.
  return buttons.empty() ? Answer::Ok : buttons.back();
}

void QtUserInterface::ShowMessage(const std::string &text) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Kelvanor"), ToQt(text), QMessageBox::Ok,
                  Window);
  box.exec();
}

std::optional<std::string> QtUserInterface::InputBox(const std::string &caption,
                                                     const std::string &prompt,
                                                     const std::string &initial) {
  QInputDialog dialog(Window);
  dialog.setWindowTitle(ToQt(caption));
  dialog.setLabelText(ToQt(prompt));
  dialog.setTextValue(ToQt(initial));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(dialog.textValue());
}

std::string QtUserInterface::ChooseFile(const FileChoice &choice) {
  QFileDialog dialog(Window, ToQt(choice.Caption));
  QStringList filters;
  for (const std::string &filter : choice.Filters) filters << FilterOf(filter);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(ToQt(choice.DefaultExtension));
  dialog.setAcceptMode(choice.ForSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(choice.ForSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!choice.PromptOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Saving, a name typed without extension takes the one of the filter chosen.
  if (choice.ForSaving)
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &f) {
      const int star = f.indexOf("*.");
      if (star < 0) return;
      const int end = f.indexOf(QRegularExpression("[ )]"), star);
      dialog.setDefaultSuffix(f.mid(star + 2, end < 0 ? -1 : end - star - 2));
    });
  // The dialog starts in the folder of the current path, with its name filled in.
  if (!choice.InitialPath.empty()) {
    const QFileInfo initial(ToQt(choice.InitialPath));
    dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQt(dialog.selectedFiles().front());
}

void QtUserInterface::ShowStatus(const std::string &text) {
  if (!Info) return;
  Info->setText(ToQt(text));
  Info->repaint();
}

void QtUserInterface::ShowProgress(int percent) {
  if (!Meter) return;
  Meter->setValue(std::clamp(percent, 0, 100));
  Meter->setVisible(percent > 0);
}

void QtUserInterface::HideProgress() {
  if (!Meter) return;
  Meter->setValue(0);
  Meter->setVisible(false);
}

void QtUserInterface::ProcessPendingMessages() {
  QCoreApplication::processEvents();
}

void QtUserInterface::BeginStoppable() {
  UserInterface::BeginStoppable();
  if (StopSwitch) StopSwitch(true);
  QCoreApplication::processEvents();
}

void QtUserInterface::EndStoppable() {
  if (StopSwitch) StopSwitch(false);
}

void QtUserInterface::BeginBusy() {
  if (BusyDepth++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUserInterface::EndBusy() {
  if (BusyDepth > 0 && --BusyDepth == 0) QApplication::restoreOverrideCursor();
}

void QtUserInterface::StopButtonClick() {
  StopRequested = true;
  while (BusyDepth > 0) EndBusy();
  EndStoppable();
}

}  // namespace kelvanor::app::ui
