#include "dict/ui/outline_model.h"

#include <QApplication>
#include <QStyle>

#include "app/ui/qt_user_interface.h"

namespace kelvanor::dict::ui {

namespace {

bool IsCategory(const OutlineNode *node) {
  return node->HasChildren() || node->Text.find('(') == std::string::npos;
}

}  // namespace

OutlineModel::OutlineModel(Outline &outline, bool inclusion, QObject *parent)
    : QAbstractItemModel(parent), Tree(outline), Inclusion(inclusion) {
  // Looked up once: a theme look-up per node is what made large dictionaries slow to show.
  FolderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  LeafIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  Tree.SetObserver(this);
}

OutlineModel::~OutlineModel() {
  if (Tree.CurrentObserver() == this) Tree.SetObserver(nullptr);
}

void OutlineModel::SetCheckable(bool checkable) {
  if (checkable == CheckBoxes) return;
  beginResetModel();
  CheckBoxes = checkable;
  endResetModel();
  if (ResetDone) ResetDone();
}

OutlineNode *OutlineModel::NodeOf(const QModelIndex &index) const {
  return index.isValid() ? static_cast<OutlineNode *>(index.internalPointer()) : nullptr;
}

QModelIndex OutlineModel::IndexOf(const OutlineNode *node) const {
  if (node == nullptr) return {};
  return createIndex(node->Index(), 0, const_cast<OutlineNode *>(node));
}

const std::vector<std::unique_ptr<OutlineNode>> &OutlineModel::ChildrenOf(
    const QModelIndex &parent) const {
  const OutlineNode *node = NodeOf(parent);
  return node ? node->Children() : Tree.TopNodes();
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const {
  if (column != 0 || row < 0) return {};
  const auto &children = ChildrenOf(parent);
  if (row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, children[static_cast<std::size_t>(row)].get());
}

QModelIndex OutlineModel::parent(const QModelIndex &child) const {
  const OutlineNode *node = NodeOf(child);
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int OutlineModel::rowCount(const QModelIndex &parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(ChildrenOf(parent).size());
}

int OutlineModel::columnCount(const QModelIndex &) const {
  return 1;
}

bool OutlineModel::hasChildren(const QModelIndex &parent) const {
  return !ChildrenOf(parent).empty();
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const {
  const OutlineNode *node = NodeOf(index);
  if (node == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return app::ui::ToQt(node->Text);
    case Qt::DecorationRole:
      return Inclusion && IsCategory(node) ? FolderIcon : LeafIcon;
    case Qt::CheckStateRole:
      if (CheckBoxes) return node->Checked ? Qt::Checked : Qt::Unchecked;
      return {};
    default:
      return {};
  }
}

bool OutlineModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  OutlineNode *node = NodeOf(index);
  if (node == nullptr || role != Qt::CheckStateRole || !CheckBoxes) return false;
  const bool checked = value.toInt() == Qt::Checked;
  if (checked == node->Checked) return true;
  if (CheckRequested)
    CheckRequested(node, checked);
  else
    Tree.Check(node, checked);
  return true;
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (CheckBoxes) f |= Qt::ItemIsUserCheckable;
  if (Inclusion) f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  return f;
}

Qt::DropActions OutlineModel::supportedDropActions() const {
  return Qt::MoveAction;
}

Qt::DropActions OutlineModel::supportedDragActions() const {
  return Qt::MoveAction;
}

void OutlineModel::BeforeReset() {
  beginResetModel();
}

void OutlineModel::AfterReset() {
  endResetModel();
  if (ResetDone) ResetDone();
}

void OutlineModel::BeforeInsert(OutlineNode *parent, int index) {
  beginInsertRows(IndexOf(parent), index, index);
}

void OutlineModel::AfterInsert() {
  endInsertRows();
}

void OutlineModel::BeforeRemove(OutlineNode *node) {
  const int row = node->Index();
  beginRemoveRows(IndexOf(node->Parent()), row, row);
}

void OutlineModel::AfterRemove() {
  endRemoveRows();
}

void OutlineModel::BeforeMove(OutlineNode *node, OutlineNode *parent, int index) {
  const int row = node->Index();
  // Qt refuses a move that leaves the node where it is; the tree does not change then either.
  Moving = beginMoveRows(IndexOf(node->Parent()), row, row, IndexOf(parent), index);
}

void OutlineModel::AfterMove() {
  if (Moving) endMoveRows();
  Moving = false;
}

void OutlineModel::Changed(OutlineNode *node, bool subtree) {
  const QModelIndex at = IndexOf(node);
  emit dataChanged(at, at);
  if (subtree) ChangedBelow(node);
}

void OutlineModel::ChangedBelow(const OutlineNode *node) {
  const auto &children = node->Children();
  if (children.empty()) return;
  const QModelIndex parent = IndexOf(node);
  emit dataChanged(index(0, 0, parent), index(static_cast<int>(children.size()) - 1, 0, parent));
  for (const auto &child : children)
    if (child->HasChildren()) ChangedBelow(child.get());
}

}  // namespace kelvanor::dict::ui
