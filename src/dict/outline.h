#pragma once

// The outline behind the dictionary viewers: a tree of text nodes loaded from and saved to the
// TAB-indented dictionary text (one node a line, depth = number of leading TABs). The inclusion
// viewer's outline is the master copy of the inclusion dictionary; the exclusion viewer's is a
// flat outline of one node per line.
//
// Nodes are owned by the outline; a node pointer stays valid until that node (or an ancestor) is
// deleted or the outline is cleared or reloaded. Moving a node keeps its pointer.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvanor::dict {

class Outline;
class OutlineNode;

// Told of every change of an outline, so that a view over it can follow without reading the
// whole tree again. `parent` nullptr means the top level; indexes count from 0. Every Before call
// is followed by its After call once the tree has changed.
class OutlineObserver {
 public:
  virtual ~OutlineObserver() = default;
  // The whole tree is replaced (load, clear) or re-ordered (sort).
  virtual void BeforeReset() {}
  virtual void AfterReset() {}
  virtual void BeforeInsert(OutlineNode * /*parent*/, int /*index*/) {}
  virtual void AfterInsert() {}
  virtual void BeforeRemove(OutlineNode * /*node*/) {}
  virtual void AfterRemove() {}
  // `index` is the place among the new parent's children before the node is taken out.
  virtual void BeforeMove(OutlineNode * /*node*/, OutlineNode * /*parent*/, int /*index*/) {}
  virtual void AfterMove() {}
  // The node's text or check mark changed; with `subtree`, those of its sub-tree too.
  virtual void Changed(OutlineNode * /*node*/, bool /*subtree*/) {}
};

class OutlineNode {
 public:
  std::string Text;
  // The check box of the inclusion viewer ("Select items"); not stored in the file.
  bool Checked = true;
  bool Expanded = false;

  // nullptr for a top-level node.
  OutlineNode *Parent() const {
    return ParentNode == nullptr || ParentNode->IsRoot() ? nullptr : ParentNode;
  }
  const std::vector<std::unique_ptr<OutlineNode>> &Children() const { return ChildNodes; }
  bool HasChildren() const { return !ChildNodes.empty(); }
  // 1 for a top-level node.
  int Level() const;
  // The texts from the top-level ancestor down to this node, joined by "\".
  std::string FullPath() const;
  // Position among its siblings, from 0.
  int Index() const;
  // True when `other` is this node or lies in its sub-tree.
  bool Contains(const OutlineNode *other) const;

 private:
  friend class Outline;
  bool IsRoot() const { return ParentNode == nullptr; }
  OutlineNode *ParentNode = nullptr;
  // Where the node was last found among its siblings: a view asks for a node's position far more
  // often than the siblings change.
  mutable int IndexHint = 0;
  std::vector<std::unique_ptr<OutlineNode>> ChildNodes;
};

class Outline {
 public:
  // The longest line a dictionary file holds, TABs included.
  static constexpr std::size_t MaxLineLength = 4095;
  // The deepest level a dictionary holds.
  static constexpr int MaxLevel = 10;

  Outline() = default;
  Outline(const Outline &) = delete;
  Outline &operator=(const Outline &) = delete;

  void Clear();
  bool Empty() const { return Root.ChildNodes.empty(); }
  // Number of nodes.
  int Count() const;

  // Replaces the tree by the lines (every node checked). `sourceName` names the lines in error
  // messages. Empty lines are left out. Throws DictionaryError, leaving the outline as it was, for
  // a line indented more than one level below the line above it or deeper than MaxLevel.
  void LoadLines(const std::vector<std::string> &lines, const std::string &sourceName);
  // Loads a file and remembers its path as FileName.
  void LoadFromFile(const std::string &path);
  // Every node (or, with onlyCheckedEntries, every category node and the checked word entries,
  // a word entry being a node whose text holds "(") as (level - 1) TABs and its text, pre-order.
  std::vector<std::string> SaveLines(bool onlyCheckedEntries = false) const;
  // Writes SaveLines() atomically with CR LF line ends. Throws DictionaryError, leaving the file
  // as it was, when a line would be longer than MaxLineLength.
  void SaveToFile(const std::string &path) const;

  // The file the outline was last loaded from or saved to; empty for none.
  std::string FileName;

  const std::vector<std::unique_ptr<OutlineNode>> &TopNodes() const { return Root.ChildNodes; }
  // Every node in display (pre-)order.
  std::vector<OutlineNode *> Nodes() const;
  // The first node whose full path equals `path`; nullptr when none.
  OutlineNode *FindByPath(const std::string &path) const;
  // The largest number of leading TABs a saved line has (level - 1 of the deepest node); 0 when
  // empty.
  int MaxDepth() const;

  // New nodes; `parent` nullptr means the top level.
  OutlineNode *AddChild(OutlineNode *parent, const std::string &text);
  OutlineNode *InsertChild(OutlineNode *parent, int index, const std::string &text);
  OutlineNode *InsertBefore(OutlineNode *sibling, const std::string &text);
  // Deletes the node with its sub-tree.
  void Delete(OutlineNode *node);
  // Moves the node with its sub-tree. A move into the node's own sub-tree (or onto itself) is
  // refused and returns false, leaving the tree as it was.
  bool MoveBefore(OutlineNode *node, OutlineNode *target);
  bool MoveAsLastChild(OutlineNode *node, OutlineNode *parent);

  // Orders the children of every node (and the top-level nodes) by `less` on their texts, keeping
  // the order of equal texts; every node keeps its own sub-tree.
  void SortEverySiblingList(
      const std::function<bool(const std::string &, const std::string &)> &less);

  // Checks or unchecks the node and its whole sub-tree.
  static void SetChecked(OutlineNode *node, bool checked);
  // The same, telling the observer.
  void Check(OutlineNode *node, bool checked);
  void SetAllChecked(bool checked);
  // Renames a node, telling the observer.
  void SetText(OutlineNode *node, const std::string &text);

  // The one observer told of every change; nullptr for none. The observer must outlive its
  // registration.
  void SetObserver(OutlineObserver *observer) { Observer = observer; }
  OutlineObserver *CurrentObserver() const { return Observer; }
  void ExpandAll();

 private:
  OutlineNode *ParentOrRoot(OutlineNode *parent) { return parent ? parent : &Root; }
  std::unique_ptr<OutlineNode> Detach(OutlineNode *node);
  OutlineNode Root;
  OutlineObserver *Observer = nullptr;
  // Observer calls that do nothing without an observer.
  void Reset(bool before) const;
};

}  // namespace kelvanor::dict
