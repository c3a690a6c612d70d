#pragma once

// The "&Key-Word-In-Context" page: the top panel `Panel6` (the keyword list `KWICList`, the item
// `KWICWord` or the typed keyword `KwicUserWord`, the sort `KWICSort`, the context delimiter
// `ContextDelimitor`, "Go" and "Report") over `KwicGrid`. The page draws what the search leaves
// in Session::Kwic and forwards the controls to the headless operations.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "kwic/kwic_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace kelvanor::output::ui {
class TReportDlg;
}

namespace kelvanor::kwic::ui {

class TKwicGrid;
class TKWICwindow;

struct KwicPageContext {
  app::Session &Session;
  app::Options &Options;
  app::UserInterface &Ui;
  // A double click hands the row to the main window's "Edit" (the text editor).
  std::function<void(const KwicRowReference &row)> EditRow{};
  // After every search (the Edit button is shown).
  std::function<void()> SearchDone{};
  // Called as a search starts and after it ended, so the window can lock its other controls.
  std::function<void(bool running)> RunStateChanged{};
  // Shows the built report window; the default shows it modally.
  std::function<void(output::ui::TReportDlg &report)> ShowReport{};
  // Lets the person choose the printer and the pages; false prints nothing. The default shows
  // the print dialog.
  std::function<bool(QPrinter &printer, int pageCount)> ChoosePrinter{};
};

class TKwicPage : public QWidget {
  Q_OBJECT
 public:
  explicit TKwicPage(KwicPageContext context, QWidget *parent = nullptr);
  ~TKwicPage() override;

  // Draws the controls from the options (after the settings are loaded); copies the window
  // settings into the search state.
  void Refresh();

  // Handlers of the controls (the tests call them as the controls do).
  void KWICListChange();
  void OldKWICWordChange(int index);
  void GetKwicClick();
  void ContextDelimitorChange(int index);
  void KWICSortChange(int index);
  void Panel6Click();
  void Panel6Resize();
  void ReportBTNClick();
  // The main window's "Print" on this page.
  void PrintClick();
  // The pop-up entries of the Word count and Crosstab grids: this mode and item, then Go.
  void SearchItem(int mode, const std::string &item);
  // "Go" may be pressed: there is a keyword.
  bool HasKeyword() const;
  // What the page was made with (the tests replace the report and printer hooks).
  KwicPageContext &Context() { return Ctx; }

  QWidget *Panel6 = nullptr;
  QComboBox *KWICList = nullptr;
  QLabel *WordLabel = nullptr;  // "W&ord:"
  QComboBox *KWICWord = nullptr;
  QLineEdit *KwicUserWord = nullptr;
  QComboBox *KWICSort = nullptr;
  QComboBox *ContextDelimitor = nullptr;
  QPushButton *GetKwic = nullptr;    // "  &Go"
  QPushButton *ReportBTN = nullptr;  // "Report"
  TKwicGrid *KwicGrid = nullptr;
  TKWICwindow *KWICwindow = nullptr;

  // The first name and the message of the dedication (Shift+Alt press on Go).
  static constexpr const char *DedicationName = "AGNES";
  static constexpr const char *DedicationText =
      "For Agnes, who read the first keyword-in-context listings line by line and asked for "
      "more context.\n\nThe Kelvanor team";

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void LayOut();
  void UpdateGo();
  void UserWordEdited(const QString &text);

  KwicPageContext Ctx;
  bool Filling = false;
  // The printer keeps the person's settings between prints.
  std::unique_ptr<QPrinter> Device;
};

}  // namespace kelvanor::kwic::ui
