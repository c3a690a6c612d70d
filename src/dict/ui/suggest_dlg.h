#pragma once

// "Suggested words" (`TSuggestDlg`): the proposals of "&Basic..." on two pages, "Synonyms" and
// "Inflected Forms", each an outline of group nodes (one per category) with the proposed words
// under them. Proposals are ticked one by one (a group node cannot stay ticked, ticking it does
// not tick its words); "Add" puts the ticked proposals of the page shown into their categories,
// then "&Refresh" runs the proposals again. The dialog is modeless and stays open between runs.
//
// The outlines are views over a model that reads the run's result in place, so tens of thousands
// of proposals show at once.

#include <QAbstractItemModel>
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "dict/suggestion_actions.h"
#include "dict/suggestions.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace kelvanor::dict::ui {

// One page's proposals with their ticks.
class ProposalModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  ProposalModel(bool withCount, QObject *parent)
      : QAbstractItemModel(parent), WithCount(withCount) {}

  void SetGroups(std::vector<ProposalGroup> groups);
  // The ticked proposals, and takes them out of the page (after "Add").
  std::vector<TickedProposal> Ticked() const;
  void RemoveTicked();
  int TickedCount() const { return Count; }
  // The category of a row (a group node's own, a proposal's group's).
  std::string CategoryOf(const QModelIndex &index) const;
  bool IsGroup(const QModelIndex &index) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &) const override { return 1; }
  QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

 signals:
  void CountChanged(int count);

 private:
  bool WithCount;
  std::vector<ProposalGroup> Groups;
  std::vector<std::vector<char>> Ticks;
  int Count = 0;
};

// What the dialog calls.
struct SuggestDialogContext {
  // The proposal run (saving the dictionary first); false after an error was shown.
  std::function<bool(SuggestionPages &)> Run;
  // Asks the run to stop after the current node.
  std::function<void()> Stop;
  // "Add": the ticked proposals into the dictionary, saved once.
  std::function<void(const std::vector<TickedProposal> &)> Add;
  // Whether "Disable English thesaurus" is ticked.
  std::function<bool()> NoThesaurus;
  // The selected node's text for the definitions window (called only while "View definition"
  // is ticked; may be empty).
  std::function<void(const std::string &)> Define;
};

class TSuggestDlg : public QDialog {
  Q_OBJECT
 public:
  TSuggestDlg(SuggestDialogContext context, QWidget *parent = nullptr);

  // "&Basic...": brings the dialog forward when it is shown, else runs the proposals.
  void Basic();
  // The run ("&Basic..." and "&Refresh"): the dialog is shown with "&Stop" while it goes on.
  void RunProposals();

  QTabWidget *Notebook = nullptr;
  QTreeView *Suggestions = nullptr;   // "Synonyms"
  QTreeView *Suggestions2 = nullptr;  // "Inflected Forms"
  ProposalModel *SynonymModel = nullptr;
  ProposalModel *InflectedModel = nullptr;
  QLabel *CountLabel = nullptr;
  QPushButton *AddBtn = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *StopButton = nullptr;
  QPushButton *RefreshBtn = nullptr;

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void ExpandGroups(QTreeView *view);
  QTreeView *CurrentTree() const;
  ProposalModel *CurrentModel() const;
  void PageClick();
  void AddBtnClick();
  void ApplyThesaurusOption();

  SuggestDialogContext Ctx;
  bool Running = false;
};

}  // namespace kelvanor::dict::ui
