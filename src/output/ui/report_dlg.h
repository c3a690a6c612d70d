#pragma once

// The report window `TReportDlg` ("Report"): a rich-text document that reports are built into
// (ClearText, AddText, AppendText), with the menus of a small word processor: File ("&New",
// "&Open...", "&Save", "&Save as...", "Page setup...", "Printer setup...", "&Print", "&Close"),
// Edit ("&Cut", "C&opy", "&Paste", "&Erase", "Select &All") and Search ("&Find...",
// "&Replace...").
//
// Styles: 1 record heading (bold, dark blue), 2 context (regular), 3 keyword (bold, dark red).
// Files: HTML by default, ".odt" as an OpenDocument text and ".txt" as plain text when saving;
// HTML and plain text when opening, an ".RTF" file as its plain text.

#include <QDialog>
#include <QTextCursor>
#include <string>

#include "app/user_interface.h"
#include "output/report_document.h"

class QAction;
class QMenuBar;
class QTextEdit;
class QPageLayout;

namespace kelvanor::output::ui {

class TReportDlg : public QDialog, public ReportDocument {
  Q_OBJECT
 public:
  explicit TReportDlg(app::UserInterface &ui, QWidget *parent = nullptr);
  ~TReportDlg() override;

  void ClearText() override;
  void AddText(int spacing) override;
  void AppendText(std::string_view text, int style) override;
  // A report is built between these two as one edit step (drawn once at the end).
  void BeginReport();
  void EndReport();

  // The menu handlers (the tests call them as the menu does).
  void NewClick();
  bool OpenFile(const QString &path);
  bool SaveFile(const QString &path);
  void OpenClick();
  void SaveClick();
  void SaveAsClick();
  void PageSetupClick();
  void PrintClick();
  void FindClick();
  void ReplaceClick();
  // Finds the next occurrence of `text` from the cursor; false when there is none.
  bool FindNext(const QString &text);
  // Replaces every occurrence; returns how many.
  int ReplaceAll(const QString &text, const QString &by);

  QTextEdit *Editor = nullptr;
  QMenuBar *Menu = nullptr;
  QAction *NewItem = nullptr, *OpenItem = nullptr, *SaveItem = nullptr, *SaveAsItem = nullptr,
          *PageSetupItem = nullptr, *PrinterSetupItem = nullptr, *PrintItem = nullptr,
          *CloseItem = nullptr, *CutItem = nullptr, *CopyItem = nullptr, *PasteItem = nullptr,
          *EraseItem = nullptr, *SelectAllItem = nullptr, *FindItem = nullptr,
          *ReplaceItem = nullptr;
  QString FileName;  // the file of "&Save"; empty until saved or opened

 private:
  app::UserInterface &Ui;
  QTextCursor Cursor;
  bool FirstParagraph = true;
  QPageLayout *Page;
};

}  // namespace kelvanor::output::ui
