#pragma once

// A Qt item model over a dictionary outline, read in place: an index's internal pointer is its
// outline node, so the view asks only for the rows it draws and nothing is copied per node. The
// model registers as the outline's observer and passes every change on as the row signals Qt
// views follow (inserted, removed, moved, data changed), so an edit never rebuilds the tree.
//
// Every node of a kind shares one icon: categories (inclusion nodes without " (", or with
// children) are drawn as folders, word entries and exclusion words as leaves.

#include <QAbstractItemModel>
#include <QIcon>
#include <functional>

#include "dict/outline.h"

namespace kelvanor::dict::ui {

class OutlineModel : public QAbstractItemModel, private OutlineObserver {
  Q_OBJECT
 public:
  // `inclusion` draws categories as folders; the exclusion list holds words only.
  OutlineModel(Outline &outline, bool inclusion, QObject *parent = nullptr);
  ~OutlineModel() override;

  // Check boxes ("Select items"). Turning them on or off redraws the rows shown.
  void SetCheckable(bool checkable);
  bool Checkable() const { return CheckBoxes; }
  // Called when the person ticks or unticks a node; the handler changes the outline (which
  // tells the model what to redraw).
  std::function<void(OutlineNode *, bool)> CheckRequested;
  // Called after the tree was replaced or re-ordered, so the view can expand again what the
  // nodes remember as expanded.
  std::function<void()> ResetDone;

  OutlineNode *NodeOf(const QModelIndex &index) const;
  QModelIndex IndexOf(const OutlineNode *node) const;
  Outline &TheOutline() const { return Tree; }

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  bool hasChildren(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;

 private:
  void BeforeReset() override;
  void AfterReset() override;
  void BeforeInsert(OutlineNode *parent, int index) override;
  void AfterInsert() override;
  void BeforeRemove(OutlineNode *node) override;
  void AfterRemove() override;
  void BeforeMove(OutlineNode *node, OutlineNode *parent, int index) override;
  void AfterMove() override;
  void Changed(OutlineNode *node, bool subtree) override;
  void ChangedBelow(const OutlineNode *node);

  const std::vector<std::unique_ptr<OutlineNode>> &ChildrenOf(const QModelIndex &parent) const;

  Outline &Tree;
  bool Inclusion;
  bool CheckBoxes = false;
  bool Moving = false;
  QIcon FolderIcon;
  QIcon LeafIcon;
};

}  // namespace kelvanor::dict::ui
