#include "dict/ui/suggest_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/text.h"

namespace kelvanor::dict::ui {
namespace {

QString Text(const std::string &cp1252) {
  return QString::fromStdString(core::Cp1252ToUtf8(cp1252));
}

}  // namespace

// Rows: a group node has the internal id 0; a proposal has its group's row + 1.

void ProposalModel::SetGroups(std::vector<ProposalGroup> groups) {
  beginResetModel();
  Groups = std::move(groups);
  Ticks.assign(Groups.size(), {});
  for (std::size_t g = 0; g < Groups.size(); ++g) Ticks[g].assign(Groups[g].Words.size(), 0);
  Count = 0;
  endResetModel();
  emit CountChanged(Count);
}

std::vector<TickedProposal> ProposalModel::Ticked() const {
  std::vector<TickedProposal> ticked;
  for (std::size_t g = 0; g < Groups.size(); ++g)
    for (std::size_t w = 0; w < Groups[g].Words.size(); ++w)
      if (Ticks[g][w]) ticked.push_back({Groups[g].Category, Groups[g].Words[w].Shown(WithCount)});
  return ticked;
}

void ProposalModel::RemoveTicked() {
  beginResetModel();
  for (std::size_t g = 0; g < Groups.size(); ++g) {
    std::vector<Proposal> kept;
    for (std::size_t w = 0; w < Groups[g].Words.size(); ++w)
      if (!Ticks[g][w]) kept.push_back(std::move(Groups[g].Words[w]));
    Groups[g].Words = std::move(kept);
    Ticks[g].assign(Groups[g].Words.size(), 0);
  }
  Count = 0;
  endResetModel();
  emit CountChanged(Count);
}

bool ProposalModel::IsGroup(const QModelIndex &index) const {
  return index.isValid() && index.internalId() == 0;
}

std::string ProposalModel::CategoryOf(const QModelIndex &index) const {
  if (!index.isValid()) return {};
  const std::size_t g = IsGroup(index) ? index.row() : index.internalId() - 1;
  return Groups[g].Category;
}

QModelIndex ProposalModel::index(int row, int column, const QModelIndex &parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid())
    return row < static_cast<int>(Groups.size()) ? createIndex(row, 0, quintptr(0)) : QModelIndex();
  if (!IsGroup(parent)) return {};
  if (row >= static_cast<int>(Groups[parent.row()].Words.size())) return {};
  return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex ProposalModel::parent(const QModelIndex &child) const {
  if (!child.isValid() || IsGroup(child)) return {};
  return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int ProposalModel::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid()) return static_cast<int>(Groups.size());
  if (parent.column() != 0 || !IsGroup(parent)) return 0;
  return static_cast<int>(Groups[parent.row()].Words.size());
}

QVariant ProposalModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  if (IsGroup(index)) {
    if (role == Qt::DisplayRole) return Text(Groups[index.row()].Category);
    if (role == Qt::CheckStateRole) return Qt::Unchecked;
    return {};
  }
  const std::size_t g = index.internalId() - 1;
  if (role == Qt::DisplayRole) return Text(Groups[g].Words[index.row()].Shown(WithCount));
  if (role == Qt::CheckStateRole) return Ticks[g][index.row()] ? Qt::Checked : Qt::Unchecked;
  return {};
}

bool ProposalModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole) return false;
  // A group node cannot stay ticked, and ticking it does not tick its words.
  if (IsGroup(index)) {
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return false;
  }
  char &tick = Ticks[index.internalId() - 1][index.row()];
  const char now = value.toInt() == Qt::Checked ? 1 : 0;
  if (now == tick) return true;
  tick = now;
  Count += now ? 1 : -1;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  emit CountChanged(Count);
  return true;
}

Qt::ItemFlags ProposalModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

TSuggestDlg::TSuggestDlg(SuggestDialogContext context, QWidget *parent)
    : QDialog(parent), Ctx(std::move(context)) {
  setObjectName("SuggestDlg");
  setWindowTitle("Suggested words");
  setModal(false);
  resize(460, 520);

  Notebook = new QTabWidget(this);
  Notebook->setObjectName("OvcNotebook1");
  auto tree = [&](const char *name, ProposalModel *model) {
    auto *view = new QTreeView(Notebook);
    view->setObjectName(name);
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);  // many rows stay quick to lay out
    view->setModel(model);
    return view;
  };
  SynonymModel = new ProposalModel(true, this);
  InflectedModel = new ProposalModel(false, this);
  Suggestions = tree("Suggestions", SynonymModel);
  Suggestions2 = tree("Suggestions2", InflectedModel);
  Notebook->addTab(Suggestions, "Synonyms");
  Notebook->addTab(Suggestions2, "Inflected Forms");

  CountLabel = new QLabel(this);
  CountLabel->setObjectName("CountLabel");
  auto button = [&](const char *caption, const char *name) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  AddBtn = button("Add", "AddBtn");
  OKBtn = button("Close", "OKBtn");
  StopButton = button("&Stop", "StopButton");
  RefreshBtn = button("&Refresh", "RefreshBtn");
  StopButton->hide();
  RefreshBtn->hide();
  AddBtn->setEnabled(false);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(CountLabel, 1);
  for (QPushButton *b : {AddBtn, RefreshBtn, StopButton, OKBtn}) buttons->addWidget(b);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Notebook, 1);
  layout->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, &QDialog::close);
  connect(StopButton, &QPushButton::clicked, this, [this] {
    if (Ctx.Stop) Ctx.Stop();
  });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(RefreshBtn, &QPushButton::clicked, this, [this] {
    RefreshBtn->hide();
    RunProposals();
  });
  for (ProposalModel *model : {SynonymModel, InflectedModel})
    connect(model, &ProposalModel::CountChanged, this, [this] { PageClick(); });
  for (QTreeView *view : {Suggestions, Suggestions2})
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { PageClick(); });
  connect(Notebook, &QTabWidget::currentChanged, this, [this] { PageClick(); });
  PageClick();
}

void TSuggestDlg::ExpandGroups(QTreeView *view) {
  // Group by group: QTreeView::expandAll walks every row of the model, which keeps a page of
  // hundreds of thousands of proposals from showing for a minute.
  const auto *model = static_cast<ProposalModel *>(view->model());
  for (int g = 0; g < model->rowCount(); ++g) view->expand(model->index(g, 0));
}

QTreeView *TSuggestDlg::CurrentTree() const {
  return Notebook->currentIndex() == 0 ? Suggestions : Suggestions2;
}

ProposalModel *TSuggestDlg::CurrentModel() const {
  return Notebook->currentIndex() == 0 ? SynonymModel : InflectedModel;
}

void TSuggestDlg::ApplyThesaurusOption() {
  const bool off = Ctx.NoThesaurus && Ctx.NoThesaurus();
  Notebook->setTabEnabled(0, !off);
  if (off) Notebook->setCurrentIndex(1);
}

void TSuggestDlg::showEvent(QShowEvent *event) {
  ApplyThesaurusOption();
  QDialog::showEvent(event);
}

void TSuggestDlg::PageClick() {
  ProposalModel *model = CurrentModel();
  const int count = model->TickedCount();
  CountLabel->setText(QString("%1 ticked").arg(count));
  AddBtn->setEnabled(!Running && count > 0);
  const QModelIndex current = CurrentTree()->currentIndex();
  if (AddBtn->isEnabled() && current.isValid())
    setWindowTitle(Text("Suggested words - " + model->CategoryOf(current)));
  if (current.isValid() && Ctx.Define)
    Ctx.Define(core::Utf8ToCp1252(current.data().toString().toStdString()));
}

void TSuggestDlg::Basic() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  RunProposals();
}

void TSuggestDlg::RunProposals() {
  if (Running) return;
  Running = true;
  setWindowTitle("Suggested words");
  SynonymModel->SetGroups({});
  InflectedModel->SetGroups({});
  show();
  ApplyThesaurusOption();
  AddBtn->hide();
  OKBtn->hide();
  StopButton->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SuggestionPages pages;
  const bool ran = Ctx.Run && Ctx.Run(pages);
  QApplication::restoreOverrideCursor();
  if (ran) {
    SynonymModel->SetGroups(std::move(pages.Synonyms));
    InflectedModel->SetGroups(std::move(pages.InflectedForms));
    ExpandGroups(Suggestions);
    ExpandGroups(Suggestions2);
  }
  StopButton->hide();
  AddBtn->show();
  OKBtn->show();
  Running = false;
  PageClick();
}

void TSuggestDlg::AddBtnClick() {
  ProposalModel *model = CurrentModel();
  const std::vector<TickedProposal> ticked = model->Ticked();
  if (ticked.empty()) return;
  if (Ctx.Add) Ctx.Add(ticked);
  model->RemoveTicked();
  ExpandGroups(CurrentTree());
  AddBtn->setEnabled(false);
  RefreshBtn->show();
}

}  // namespace kelvanor::dict::ui
