/*
 * Builds the keyword-in-context page and routes its controls to the search, sort, report and print
 * operations. Choices that persist are kept in Options and search state in Session::Kwic; handlers
 * write the new value into Options, copy it into the state where needed, then reset the grid
 * model. Refresh fills the controls from the options while Filling is set, then KWICListChange
 * refills the item list for the chosen mode and updates Go. GetKwicClick runs the search within
 * the call, disables Panel6 and reports the run through the context hooks, while its RowsAdded
 * hook shows new rows as they come.
 */
#include "kwic/ui/kwic_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/qt_user_interface.h"
#include "core/text.h"
#include "kwic/kwic_report.h"
#include "kwic/kwic_search.h"
#include "kwic/kwic_sort.h"
#include "kwic/ui/kwic_grid.h"
#include "kwic/ui/kwic_window.h"
#include "output/ui/grid_printer.h"
#include "output/ui/report_dlg.h"

namespace kelvanor::kwic::ui {

using app::ui::FromQt;
using app::ui::ToQt;

namespace {

QComboBox *Combo(const char *name, QWidget *parent) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return combo;
}

QLabel *Label(const char *text, QWidget *buddy, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

TKwicPage::TKwicPage(KwicPageContext context, QWidget *parent)
    : QWidget(parent), Ctx(std::move(context)) {
  setObjectName("KwicPage");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  Panel6 = new QWidget(this);
  Panel6->setObjectName("Panel6");
  auto *top = new QGridLayout(Panel6);
  top->setContentsMargins(2, 2, 2, 2);

  KWICList = Combo("KWICList", Panel6);
  // The item positions are the mode indices that Options.KWICList holds and that KWICListChange
  // clamps to 0..2.
  for (const std::string &item : app::KWICListItems) KWICList->addItem(ToQt(item));
  KWICWord = Combo("KWICWord", Panel6);
  // This combo keeps a fixed width of about 18 characters instead of following its contents;
  // KWICListChange widens only its drop-down.
  KWICWord->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  KWICWord->setMinimumContentsLength(18);
  KwicUserWord = new QLineEdit(Panel6);
  KwicUserWord->setObjectName("KwicUserWord");
  KWICSort = Combo("KWICSort", Panel6);
  ContextDelimitor = Combo("ContextDelimitor", Panel6);
  for (const std::string &item : app::ContextDelimitorItems) ContextDelimitor->addItem(ToQt(item));
  GetKwic = new QPushButton("  &Go", Panel6);
  GetKwic->setObjectName("GetKwic");
  GetKwic->setToolTip("Seach text for keywords");
  ReportBTN = new QPushButton("Report", Panel6);
  ReportBTN->setObjectName("ReportBTN");
  ReportBTN->setEnabled(false);

  WordLabel = Label("W&ord:", KWICWord, Panel6);
  top->addWidget(Label("&Keywords:", KWICList, Panel6), 0, 0);
  top->addWidget(KWICList, 1, 0);
  top->addWidget(WordLabel, 0, 1);
  top->addWidget(KWICWord, 1, 1);
  // Both controls share one layout cell, and KWICListChange makes only one of them visible.
  top->addWidget(KwicUserWord, 1, 1);
  top->addWidget(Label("So&rt:", KWICSort, Panel6), 0, 2);
  top->addWidget(KWICSort, 1, 2);
  top->addWidget(Label("Con&text:", ContextDelimitor, Panel6), 0, 3);
  top->addWidget(ContextDelimitor, 1, 3);
  top->addWidget(GetKwic, 1, 4);
  top->addWidget(ReportBTN, 1, 5);
  top->setColumnStretch(6, 1);
  layout->addWidget(Panel6);

  KwicGrid = new TKwicGrid(Ctx.Session.Kwic.List, this);
  layout->addWidget(KwicGrid, 1);
  // Created once and reused, so its controls keep their values between openings.
  KWICwindow = new TKWICwindow(this);

  // Panel6 is watched for resizes and presses, and Go for the Shift+Alt press.
  Panel6->installEventFilter(this);
  GetKwic->installEventFilter(this);
  // activated fires only on the person's choice. The option is written first because
  // KWICListChange reads the mode from it.
  connect(KWICList, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    Ctx.Options.KWICList = index;
    KWICListChange();
  });
  // Only the person's choice searches; a refill of the list never does.
  connect(KWICWord, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { OldKWICWordChange(index); });
  connect(KwicUserWord, &QLineEdit::textEdited, this,
          [this](const QString &text) { UserWordEdited(text); });
  connect(KwicUserWord, &QLineEdit::returnPressed, this, [this] { GetKwicClick(); });
  connect(KWICSort, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { KWICSortChange(index); });
  connect(ContextDelimitor, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { ContextDelimitorChange(index); });
  connect(GetKwic, &QPushButton::clicked, this, [this] { GetKwicClick(); });
  connect(ReportBTN, &QPushButton::clicked, this, [this] { ReportBTNClick(); });
  KwicGrid->RowDoubleClicked = [this](int row) {
    if (Ctx.EditRow) Ctx.EditRow(KwicRowReferenceOf(Ctx.Session.Kwic.List, row));
  };
  Refresh();
}

TKwicPage::~TKwicPage() = default;

void TKwicPage::Refresh() {
  // Makes OldKWICWordChange ignore item changes while the controls are refilled.
  Filling = true;
  app::Options &o = Ctx.Options;
  KWICSort->clear();
  for (const std::string &item : Ctx.Session.KWICSortItems) KWICSort->addItem(ToQt(item));
  // Falls back to the fixed items when the session has none.
  if (KWICSort->count() == 0)
    for (const std::string &item : app::KWICSortFixedItems) KWICSort->addItem(ToQt(item));
  // Clamped so a stored index still selects an item when the list is shorter.
  KWICSort->setCurrentIndex(std::clamp(o.KWICSort, 0, KWICSort->count() - 1));
  KWICList->setCurrentIndex(std::clamp(o.KWICList, 0, 2));
  ContextDelimitor->setCurrentIndex(std::clamp(o.ContextDelimitor, 0, 4));
  KwicUserWord->setText(ToQt(o.KwicUserWord));
  KWICwindow->NbWords->setValue(std::clamp(o.NbWords, 1, 50));
  KWICwindow->WithinSentence->setChecked(o.WithinSentence);
  // Copies the spin box's clamped value, not the raw option, into the search state.
  Ctx.Session.Kwic.KwicWindowSize = KWICwindow->NbWords->value();
  Ctx.Session.Kwic.KwicWithinSentence = o.WithinSentence;
  Filling = false;
  // Runs after Filling is cleared; it refills KWICWord for the mode and updates Go.
  KWICListChange();
}

bool TKwicPage::HasKeyword() const {
  // User mode needs a typed word; the other modes need at least one item in the list.
  if (Ctx.Options.KWICList == ModeUserDefined) return !Ctx.Options.KwicUserWord.empty();
  return KWICWord->count() > 0;
}

void TKwicPage::UpdateGo() {
  GetKwic->setEnabled(HasKeyword());
}

void TKwicPage::KWICListChange() {
  // Clamps the mode and also syncs the combo, since SearchItem and Refresh call this without the
  // person choosing.
  const int mode = std::clamp(Ctx.Options.KWICList, 0, 2);
  if (KWICList->currentIndex() != mode) KWICList->setCurrentIndex(mode);
  KWICWord->clear();
  const bool user = mode == ModeUserDefined;
  KWICWord->setVisible(!user);
  KwicUserWord->setVisible(user);
  // Points the "W&ord:" shortcut at whichever control is visible.
  WordLabel->setBuddy(user ? static_cast<QWidget *>(KwicUserWord) : KWICWord);
  if (!user) {
    const std::vector<std::string> items = KwicWordChoices(Ctx.Session, mode);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    std::size_t longest = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      texts.push_back(ToQt(items[i]));
      // Finds the longest item by character count. items[longest] is read only inside the loop, so
      // an empty list is never indexed.
      if (items[i].size() > items[longest].size()) longest = i;
    }
    KWICWord->addItems(texts);
    // The drop-down is as wide as its longest item (measured by characters, then the font).
    if (!items.empty())
      KWICWord->view()->setMinimumWidth(
          KWICWord->fontMetrics().horizontalAdvance(texts[static_cast<qsizetype>(longest)]) + 40);
    // Preselects and stores the first item. An empty list stores an empty keyword, and Go stays
    // disabled.
    KWICWord->setCurrentIndex(items.empty() ? -1 : 0);
    Ctx.Session.Kwic.KWICWord = items.empty() ? std::string() : items.front();
  }
  UpdateGo();
}

void TKwicPage::OldKWICWordChange(int index) {
  // An index of -1 means nothing is selected.
  if (Filling || index < 0) return;
  Ctx.Session.Kwic.KWICWord = FromQt(KWICWord->itemText(index));
  GetKwicClick();
}

void TKwicPage::UserWordEdited(const QString &text) {
  QString shown = text;
  if (!Ctx.Options.CaseSensitive) {
    // Upper-cased as typed, the cursor kept where it was.
    const int at = KwicUserWord->cursorPosition();
    shown = ToQt(core::UpperCase(FromQt(text)));
    // setText moves the cursor to the end, so the position is restored afterwards. textEdited does
    // not fire for setText, so this does not recurse.
    if (shown != text) {
      KwicUserWord->setText(shown);
      KwicUserWord->setCursorPosition(at);
    }
  }
  // The option holds the upper-cased text when the search is not case-sensitive.
  Ctx.Options.KwicUserWord = FromQt(shown);
  UpdateGo();
}

// The order matters: ShareContextWidth uses the widths that FitColumns has just set.
void TKwicPage::LayOut() {
  KwicGrid->Model()->Reset();
  KwicGrid->FitColumns();
  Panel6Resize();
}

void TKwicPage::GetKwicClick() {
  KwicState &state = Ctx.Session.Kwic;
  KwicHooks hooks;
  hooks.LayOut = [this] { LayOut(); };
  // Here the hooks hold only LayOut, so the running search is asked to lay the grid out and no
  // second search starts.
  if (state.KwicBusy) {
    // A search runs: this request only lays the grid out.
    RunKwicSearch(Ctx.Session, Ctx.Options, Ctx.Ui, true, nullptr, hooks);
    return;
  }
  if (!HasKeyword()) return;
  // In modes 0 and 1, the combo's current item becomes the keyword.
  if (Ctx.Options.KWICList != ModeUserDefined && KWICWord->currentIndex() >= 0)
    state.KWICWord = FromQt(KWICWord->currentText());
  hooks.RowsAdded = [this] {
    KwicGrid->Model()->AppendRows();
    // Repaints at once, because the search runs inside this call and the view would not redraw
    // otherwise.
    KwicGrid->repaint();
  };
  if (Ctx.RunStateChanged) Ctx.RunStateChanged(true);
  Panel6->setEnabled(false);
  // Drops the old rows from the view before the search refills the list.
  KwicGrid->Model()->Reset();
  RunKwicSearch(Ctx.Session, Ctx.Options, Ctx.Ui, true, nullptr, hooks);
  Panel6->setEnabled(true);
  if (Ctx.RunStateChanged) Ctx.RunStateChanged(false);
  // Stays enabled after any search once KwicListBuilt is set, since that flag is never cleared.
  ReportBTN->setEnabled(state.KwicListBuilt);
  KwicGrid->setFocus();
  if (Ctx.SearchDone) Ctx.SearchDone();
}

void TKwicPage::ContextDelimitorChange(int index) {
  Ctx.Options.ContextDelimitor = index;
  // The list keeps the cells of its own delimiter; the report waits for the next search.
  ReportBTN->setEnabled(false);
  // Only the window delimiter opens the dialog, but the copies below run for every index and take
  // whatever the controls hold.
  if (index == DelimiterWindow) KWICwindow->exec();
  // Closing the window in any way keeps what its controls hold.
  Ctx.Options.NbWords = KWICwindow->NbWords->value();
  Ctx.Options.WithinSentence = KWICwindow->WithinSentence->isChecked();
  Ctx.Session.Kwic.KwicWindowSize = Ctx.Options.NbWords;
  Ctx.Session.Kwic.KwicWithinSentence = Ctx.Options.WithinSentence;
}

void TKwicPage::KWICSortChange(int index) {
  Ctx.Options.KWICSort = index;
  // Re-sorts the existing rows right away; no new search runs.
  SortKwicRows(Ctx.Session.Kwic, index);
  KwicGrid->Model()->Reset();
  KwicGrid->setFocus();
}

void TKwicPage::Panel6Click() {
  // A press anywhere on the top panel sorts again by the sort currently shown.
  SortKwicRows(Ctx.Session.Kwic, KWICSort->currentIndex());
  KwicGrid->Model()->Reset();
}

void TKwicPage::Panel6Resize() {
  KwicGrid->ShareContextWidth(Panel6->width());
}

bool TKwicPage::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Panel6) {
    if (event->type() == QEvent::Resize) Panel6Resize();
    if (event->type() == QEvent::MouseButtonPress) Panel6Click();
  } else if (watched == GetKwic && event->type() == QEvent::MouseButtonPress) {
    const auto *press = static_cast<QMouseEvent *>(event);
    // Both Shift and Alt must be held, and other modifiers are allowed. The typed word is
    // upper-cased before the comparison, and returning true consumes the press.
    if ((press->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) ==
            (Qt::ShiftModifier | Qt::AltModifier) &&
        core::UpperCase(Ctx.Options.KwicUserWord) == DedicationName) {
      Ctx.Ui.ShowMessage(DedicationText);
      return true;  // that press does not search
    }
  }
  // All other events go on to the base class.
  return QWidget::eventFilter(watched, event);
}

void TKwicPage::ReportBTNClick() {
  const KwicList &list = Ctx.Session.Kwic.List;
  output::ui::TReportDlg report(Ctx.Ui, this);
  {
    app::BusyScope busy(Ctx.Ui);
    app::StoppableScope stoppable(Ctx.Ui);
    // Cleared first so an earlier stop request does not end this report.
    Ctx.Ui.StopRequested = false;
    report.ClearText();
    report.BeginReport();
    // At least 1 to avoid dividing by zero on an empty list. For example, 100 done out of 250
    // shows 40%. The callback returns false to stop the build.
    const int total = std::max(1, list.Count());
    BuildKwicReport(list, report, [&](int done) {
      Ctx.Ui.ShowProgress(done * 100 / total);
      Ctx.Ui.ProcessPendingMessages();
      return !Ctx.Ui.StopRequested;
    });
    report.EndReport();
    // The busy and stoppable scopes end with this block, before the report is shown.
    Ctx.Ui.HideProgress();
  }
  if (Ctx.ShowReport)
    Ctx.ShowReport(report);
  else
    report.exec();
}

void TKwicPage::PrintClick() {
  const std::optional<std::string> title =
      Ctx.Ui.InputBox("Print title", "Title:", KwicTitle(Ctx.Session, true));
  // A cancelled title prints nothing.
  if (!title) return;
  std::vector<int> widths;
  // Uses the on-screen column widths, so the printout matches the grid.
  for (int column = 0; column < KwicGrid->Model()->columnCount(); ++column)
    widths.push_back(KwicGrid->columnWidth(column));
  output::ui::GridPrintSettings settings;
  settings.JobName = "Kelvanor Kwic";
  settings.Title = ToQt(*title);
  const output::ui::GridPrinter printer(*KwicGrid->Model(), widths, settings);
  // Created on the first print and kept, so the chosen settings carry over.
  if (!Device) Device = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrinter &device = *Device;
  output::ui::OrientationKeeper keep(device);
  // Prepared before the dialog opens, so the page count is known for its range.
  const output::PrintLayout layout = printer.Prepare(device);
  device.setPrintRange(QPrinter::AllPages);
  // Both stay 0 unless a page range was chosen.
  int from = 0, to = 0;
  if (Ctx.ChoosePrinter) {
    if (!Ctx.ChoosePrinter(device, layout.PageCount)) return;
  } else {
    QPrintDialog dialog(&device, this);
    dialog.setMinMax(1, layout.PageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  if (device.printRange() == QPrinter::PageRange) {
    from = device.fromPage();
    to = device.toPage();
  }
  printer.Print(device, from, to, &Ctx.Ui);
}

void TKwicPage::SearchItem(int mode, const std::string &item) {
  Ctx.Options.KWICList = mode;
  KWICListChange();
  // The item must appear exactly in the refilled list; otherwise nothing is searched.
  const int index = KWICWord->findText(ToQt(item), Qt::MatchExactly);
  if (index < 0) return;
  KWICWord->setCurrentIndex(index);
  Ctx.Session.Kwic.KWICWord = item;
  GetKwicClick();
}

}  // namespace kelvanor::kwic::ui
