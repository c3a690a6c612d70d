#pragma once

// "Add new words": one text box for the words of the exclusion list (added, or replacing the
// selected entry), upper-cased as typed while case folding is on.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace kelvanor::dict::ui {

class TNewWord : public QDialog {
  Q_OBJECT
 public:
  explicit TNewWord(std::function<std::string(const std::string &)> prepare,
                    QWidget *parent = nullptr);

  // Opens the dialog with `initial` in the box; the typed text (code page 1252) on OK, else
  // nothing.
  std::optional<std::string> Ask(const std::string &initial);

  QLineEdit *Edit1 = nullptr;
};

}  // namespace kelvanor::dict::ui
