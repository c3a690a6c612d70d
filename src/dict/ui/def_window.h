#pragma once

// "Definitions" (`TDefWindow`): the words of a look-up on the left (`WordList`), the senses of
// the selected one on the right (`Definition`), one line per sense. The window stays on top of
// the program; at its first showing it is placed 20 pixels from the top of the screen, 80 % of
// the screen wide, starting at 10 % of the screen's width. Closing it tells the owner, which
// unticks "View definition".

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "dict/definitions.h"

class QListWidget;
class QPlainTextEdit;

namespace kelvanor::dict::ui {

class TDefWindow : public QWidget {
  Q_OBJECT
 public:
  // `folders`: where the WordNet database is looked for (opened now); `wordsWithPrefix` gives
  // the words of a look-up holding "*" (may be empty: such a look-up then lists no word).
  TDefWindow(const std::vector<std::string> &folders,
             std::function<std::vector<std::string>(const std::string &, int)> wordsWithPrefix,
             QWidget *parent = nullptr);

  // Looks up the text of a dictionary entry (code page 1252) and shows the window.
  void LookUp(const std::string &text);
  // The last text looked up, so that a change of the dictionary can look it up again.
  const std::string &LastText() const { return Last; }

  QListWidget *WordList = nullptr;
  QPlainTextEdit *Definition = nullptr;

 signals:
  void Closed();

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  void ShowSenses(const std::string &word);

  DefinitionsDatabase Database;
  std::function<std::vector<std::string>(const std::string &, int)> WordsWithPrefix;
  std::string Last;
  bool Placed = false;
};

}  // namespace kelvanor::dict::ui
