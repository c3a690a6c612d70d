#pragma once

// The text editor's dialogs: "Data Editing" (`TDataEdit`), "Color codes" (`TColorDlg`), the
// find/replace dialog, the spelling dialog and the "Dictionary not found!" window, and the
// highlighter that draws the keyword list in a text widget.

#include <QColor>
#include <QDialog>
#include <functional>
#include <string>

#include "output/text_editor_highlight.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextBlock;
class QTableWidget;
class QToolButton;

namespace kelvanor::core {
class TS_StringList;
}

namespace kelvanor::output::ui {

// Colours of the option file (0x00BBGGRR) and Qt's.
QColor ToQColor(int32_t colour);
int32_t FromQColor(const QColor &colour);

// Draws the keywords of a list in a plain-text widget, block by block (a phrase may run on into
// the next block, a line break between its words). Only the blocks on screen are matched: each
// when it is about to be painted, and again only when its text, the next block's text or the list
// changed. So a text of millions of lines opens and takes keys as fast as a short one: the cost
// follows what is shown, never the length of the text.
class TKeywordHighlighter : public QObject {
  Q_OBJECT
 public:
  explicit TKeywordHighlighter(QPlainTextEdit *edit);
  void SetKeywords(KeywordList keywords);
  const KeywordList &Keywords() const { return List; }
  // Draws the blocks in view now; painting does it by itself.
  void HighlightVisible();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void HighlightBlock(const QTextBlock &block);

  QPlainTextEdit *Edit;
  // The memo's viewport, kept apart: events reach the filter while the memo is being destroyed,
  // when it can no longer be asked for its viewport.
  QObject *Viewport;
  KeywordList List;
  int Generation = 0;  // counts the lists set, so that a block drawn with an older one is redrawn
};

// "Data Editing": "NAME:" and either a memo (character and memo fields) or an edit box.
class TDataEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TDataEdit(QWidget *parent = nullptr);
  // Shows the field; `store` is called on OK with the typed value and returns "" when stored,
  // else the refusal, which is shown while the dialog stays open.
  bool Run(const std::string &name, const std::string &value, bool inMemo,
           const std::function<std::string(const std::string &)> &store);
  void Prepare(const std::string &name, const std::string &value, bool inMemo);
  std::string Value() const;

  QLabel *NameLabel = nullptr;
  QLineEdit *ValueEdit = nullptr;
  QPlainTextEdit *ValueMemo = nullptr;
  QLabel *Refusal = nullptr;
};

// A colour button with the palette of 20 colours in 4 columns and 5 rows and "&Other".
class TColorButton : public QWidget {
  Q_OBJECT
 public:
  TColorButton(const QString &caption, QWidget *parent = nullptr);
  void SetColour(int32_t colour);  // no change signal
  int32_t Colour() const { return Current; }
  QToolButton *Button = nullptr;
 signals:
  void ColourChosen(int32_t colour);

 private:
  void Choose(int32_t colour);
  int32_t Current = 0;
};

// "Color codes": the item rows in their colours and the two colour buttons.
class TColorDlg : public QDialog {
  Q_OBJECT
 public:
  TColorDlg(core::TS_StringList &includedWords, QWidget *parent = nullptr);
  void Refresh();
  void SelectRow(int row);

  TColorButton *FColor = nullptr;
  TColorButton *BColor = nullptr;
  QTableWidget *ColorGrid = nullptr;
  QPushButton *ClearBtn = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;

 private:
  void DrawRow(int row);
  core::TS_StringList &Items;
  bool Loading = false;
};

// The find/replace dialog (not modal): find, replace with, match case, and the three actions.
class TFindReplaceDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFindReplaceDlg(QWidget *parent = nullptr);
  QLineEdit *FindEdit = nullptr;
  QLineEdit *ReplaceEdit = nullptr;
  QCheckBox *MatchCase = nullptr;
  QPushButton *FindNextBtn = nullptr;
  QPushButton *ReplaceBtn = nullptr;
  QPushButton *ReplaceAllBtn = nullptr;
  QPushButton *CloseBtn = nullptr;
};

// The spelling dialog: the unknown word in its line, "Change to:", the suggestions and the
// buttons; exec() returns one of the Choice values.
class TSpellDlg : public QDialog {
  Q_OBJECT
 public:
  enum Choice { Cancel = 0, Ignore = 10, IgnoreAll, Change, ChangeAll, Add };
  explicit TSpellDlg(QWidget *parent = nullptr);
  void Show(const std::string &line, std::size_t offset, const std::string &word,
            const std::vector<std::string> &suggestions);
  std::string ChangeTo() const;

  QLabel *NotFound = nullptr;
  QLineEdit *ChangeToEdit = nullptr;
  QListWidget *Suggestions = nullptr;
  QPushButton *IgnoreBtn = nullptr, *IgnoreAllBtn = nullptr, *ChangeBtn = nullptr,
              *ChangeAllBtn = nullptr, *AddBtn = nullptr, *CancelBtn = nullptr;
};

// "Dictionary not found!": the message and a clickable address.
class TDictionaryNotFound : public QDialog {
  Q_OBJECT
 public:
  TDictionaryNotFound(const std::string &message, const std::string &address,
                      QWidget *parent = nullptr);
  QLabel *Message = nullptr;
  QLabel *Link = nullptr;
};

}  // namespace kelvanor::output::ui
