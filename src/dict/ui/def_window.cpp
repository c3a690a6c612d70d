#include "dict/ui/def_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>

#include "core/text.h"

namespace kelvanor::dict::ui {

TDefWindow::TDefWindow(
    const std::vector<std::string> &folders,
    std::function<std::vector<std::string>(const std::string &, int)> wordsWithPrefix,
    QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      WordsWithPrefix(std::move(wordsWithPrefix)) {
  setObjectName("DefWindow");
  setWindowTitle("Definitions");
  WordList = new QListWidget(this);
  WordList->setObjectName("WordList");
  Definition = new QPlainTextEdit(this);
  Definition->setObjectName("Definition");
  Definition->setReadOnly(true);
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(WordList, 1);
  layout->addWidget(Definition, 4);
  resize(800, 220);
  Database.OpenDatabase(folders);
  connect(WordList, &QListWidget::currentTextChanged, this,
          [this](const QString &word) { ShowSenses(core::Utf8ToCp1252(word.toStdString())); });
}

void TDefWindow::LookUp(const std::string &text) {
  Last = text;
  WordList->clear();
  Definition->clear();
  for (const std::string &word : DefinitionLookupWords(text, WordsWithPrefix))
    if (!word.empty()) WordList->addItem(QString::fromStdString(core::Cp1252ToUtf8(word)));
  if (WordList->count() > 0) WordList->setCurrentRow(0);
  show();
}

void TDefWindow::ShowSenses(const std::string &word) {
  if (word.empty()) {
    Definition->clear();
    return;
  }
  if (!Database.IsOpen()) {
    Definition->setPlainText(QString::fromStdString(core::Cp1252ToUtf8(Database.MissingText())));
    return;
  }
  QStringList lines;
  for (const Sense &sense : Database.LookUpWord(word))
    lines << QString::fromStdString(core::Cp1252ToUtf8(SenseLine(sense)));
  Definition->setPlainText(lines.join('\n'));
}

void TDefWindow::showEvent(QShowEvent *event) {
  if (!Placed) {
    Placed = true;
    if (const QScreen *screen = this->screen()) {
      const QRect area = screen->geometry();
      setGeometry(area.x() + area.width() / 10, area.y() + 20, area.width() * 8 / 10, height());
    }
  }
  QWidget::showEvent(event);
}

void TDefWindow::closeEvent(QCloseEvent *event) {
  QWidget::closeEvent(event);
  emit Closed();
}

}  // namespace kelvanor::dict::ui
