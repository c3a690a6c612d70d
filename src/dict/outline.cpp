/*
 * Keeps a tree of text nodes under a hidden root, the one node with no parent. Each other node is
 * owned by its parent's ChildNodes, so node pointers survive moves and sorts. LoadLines turns
 * TAB-indented lines into the tree, and SaveLines turns it back, with depth equal to the TAB
 * count. Every edit goes through Outline so the single observer gets each Before call ahead of the
 * change and its After call once the tree is consistent. IndexHint caches sibling positions and is
 * checked before use, so a stale hint only costs a search.
 */
#include "dict/outline.h"

#include <algorithm>
#include <functional>

#include "dict/dictionary_files.h"

namespace kelvanor::dict {

// Counts steps up to the hidden root. A top-level node counts itself and stops at the root, giving
// 1, and its child gives 2.
int OutlineNode::Level() const {
  int level = 0;
  for (const OutlineNode *n = this; n != nullptr && !n->IsRoot(); n = n->ParentNode) ++level;
  return level;
}

// Prepends each ancestor's text with a backslash and stops below the root, because Parent() gives
// nullptr at the top level: C under B under A gives A\B\C.
std::string OutlineNode::FullPath() const {
  std::string path = Text;
  for (const OutlineNode *n = Parent(); n != nullptr; n = n->Parent()) path = n->Text + "\\" + path;
  return path;
}

// The hint is trusted only if that slot holds this node; otherwise a linear search refreshes it.
// Returns -1 when the node is not among its parent's children.
int OutlineNode::Index() const {
  if (ParentNode == nullptr) return 0;
  const auto &siblings = ParentNode->ChildNodes;
  const auto hint = static_cast<std::size_t>(IndexHint);
  if (hint < siblings.size() && siblings[hint].get() == this) return IndexHint;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) {
      IndexHint = static_cast<int>(i);
      return IndexHint;
    }
  return -1;
}

bool OutlineNode::Contains(const OutlineNode *other) const {
  for (const OutlineNode *n = other; n != nullptr; n = n->ParentNode)
    if (n == this) return true;
  return false;
}

void Outline::Reset(bool before) const {
  if (Observer == nullptr) return;
  if (before)
    Observer->BeforeReset();
  else
    Observer->AfterReset();
}

// The observer hears the reset before the nodes are freed, so it can drop its pointers first.
void Outline::Clear() {
  Reset(true);
  Root.ChildNodes.clear();
  Reset(false);
}

// Builds the whole pre-order list just to count it, so this costs a full walk.
int Outline::Count() const {
  return static_cast<int>(Nodes().size());
}

void Outline::LoadLines(const std::vector<std::string> &lines, const std::string &sourceName) {
  // Lines are parsed under a local root first, so a thrown DictionaryError leaves Root and the
  // observer untouched.
  OutlineNode fresh;
  // The last node seen at each depth: a line's parent is the nearest line above one level up.
  std::vector<OutlineNode *> lastAtDepth{&fresh};
  int lineNo = 0;
  for (const std::string &line : lines) {
    ++lineNo;
    if (line.empty()) continue;
    // The TAB count is the depth, and a line of nothing but TABs is skipped like an empty one.
    const std::size_t tabs = line.find_first_not_of('\t');
    if (tabs == std::string::npos) continue;
    const int depth = static_cast<int>(tabs);
    if (depth >= MaxLevel)
      throw DictionaryError("The dictionary " + sourceName + " is deeper than " +
                            std::to_string(MaxLevel) + " levels (line " + std::to_string(lineNo) +
                            ")");
    // lastAtDepth has one entry more than the previous line's depth. After "A" it is [root, A], so
    // a line with two TABs has depth 2, not below size 2, and is refused.
    if (depth >= static_cast<int>(lastAtDepth.size()))
      throw DictionaryError("Line " + std::to_string(lineNo) + " of " + sourceName +
                            " is indented more than one level below the line above it");
    OutlineNode *parent = lastAtDepth[depth];
    auto node = std::make_unique<OutlineNode>();
    node->Text = line.substr(tabs);
    node->ParentNode = parent;
    OutlineNode *added = node.get();
    parent->ChildNodes.push_back(std::move(node));
    // Drops deeper entries and makes this node the parent for the next depth. Lines "A", "<TAB>B",
    // "C" give [root, A], then [root, A, B], then [root, C].
    lastAtDepth.resize(depth + 1);
    lastAtDepth.push_back(added);
  }
  Reset(true);
  // Moving the unique_ptrs keeps deeper links intact. Only the top-level nodes still point at the
  // local root, which is about to be destroyed.
  Root.ChildNodes = std::move(fresh.ChildNodes);
  for (auto &top : Root.ChildNodes) top->ParentNode = &Root;
  Reset(false);
}

void Outline::LoadFromFile(const std::string &path) {
  // FileName is set only when the load did not throw.
  LoadLines(ReadTextLines(path), path);
  FileName = path;
}

std::vector<std::string> Outline::SaveLines(bool onlyCheckedEntries) const {
  std::vector<std::string> lines;
  std::function<void(const OutlineNode &, int)> walk = [&](const OutlineNode &node, int depth) {
    for (const auto &child : node.ChildNodes) {
      const bool entry = child->Text.find('(') != std::string::npos;
      if (!onlyCheckedEntries || !entry || child->Checked)
        lines.push_back(std::string(depth, '\t') + child->Text);
      walk(*child, depth + 1);
    }
  };
  walk(Root, 0);
  return lines;
}

void Outline::SaveToFile(const std::string &path) const {
  const std::vector<std::string> lines = SaveLines();
  // Every line is measured before anything is written, so an over-long line leaves the file as it
  // was. Line numbers count from 1.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].size() > MaxLineLength)
      throw DictionaryError("Cannot save " + path + ": line " + std::to_string(i + 1) +
                            " would be longer than " + std::to_string(MaxLineLength) +
                            " characters");
  WriteTextLinesAtomic(path, lines);
  const_cast<Outline *>(this)->FileName = path;
}

std::vector<OutlineNode *> Outline::Nodes() const {
  std::vector<OutlineNode *> nodes;
  std::function<void(const OutlineNode &)> walk = [&](const OutlineNode &node) {
    for (const auto &child : node.ChildNodes) {
      nodes.push_back(child.get());
      walk(*child);
    }
  };
  walk(Root);
  return nodes;
}

OutlineNode *Outline::FindByPath(const std::string &path) const {
  // Walk down element by element, trying every sibling with the element's text, so that a path
  // through a repeated name still finds its node.
  std::function<OutlineNode *(const OutlineNode &, std::size_t)> find =
      [&](const OutlineNode &node, std::size_t from) -> OutlineNode * {
    for (const auto &child : node.ChildNodes) {
      const std::string &text = child->Text;
      // The element must equal the child's text and then end the path or be followed by a
      // backslash. A child "Ab" does not match "Abc\D".
      if (path.compare(from, text.size(), text) != 0) continue;
      const std::size_t end = from + text.size();
      if (end == path.size()) return child.get();
      if (path[end] == '\\')
        if (OutlineNode *found = find(*child, end + 1)) return found;
    }
    return nullptr;
  };
  return path.empty() ? nullptr : find(Root, 0);
}

int Outline::MaxDepth() const {
  int deepest = 0;
  // Level() - 1 is the node's TAB count when saved. With no nodes the loop never runs and 0
  // remains.
  for (const OutlineNode *node : Nodes()) deepest = std::max(deepest, node->Level() - 1);
  return deepest;
}

OutlineNode *Outline::AddChild(OutlineNode *parent, const std::string &text) {
  OutlineNode *owner = ParentOrRoot(parent);
  return InsertChild(parent, static_cast<int>(owner->ChildNodes.size()), text);
}

OutlineNode *Outline::InsertChild(OutlineNode *parent, int index, const std::string &text) {
  OutlineNode *owner = ParentOrRoot(parent);
  auto node = std::make_unique<OutlineNode>();
  node->Text = text;
  node->ParentNode = owner;
  OutlineNode *added = node.get();
  // A negative index inserts first, and one past the end appends.
  index = std::clamp(index, 0, static_cast<int>(owner->ChildNodes.size()));
  added->IndexHint = index;
  // The observer gets `parent` as passed, nullptr for the top level, never the internal root.
  if (Observer) Observer->BeforeInsert(parent, index);
  owner->ChildNodes.insert(owner->ChildNodes.begin() + index, std::move(node));
  if (Observer) Observer->AfterInsert();
  return added;
}

OutlineNode *Outline::InsertBefore(OutlineNode *sibling, const std::string &text) {
  // Parent() gives nullptr for a top-level sibling, which InsertChild maps back to the root.
  return InsertChild(sibling->Parent(), sibling->Index(), text);
}

std::unique_ptr<OutlineNode> Outline::Detach(OutlineNode *node) {
  // The node must be attached: its parent's vector and its Index() locate it.
  auto &siblings = node->ParentNode->ChildNodes;
  const auto it = siblings.begin() + node->Index();
  std::unique_ptr<OutlineNode> owned = std::move(*it);
  siblings.erase(it);
  owned->ParentNode = nullptr;
  return owned;
}

void Outline::Delete(OutlineNode *node) {
  if (Observer) Observer->BeforeRemove(node);
  // The node is freed only after the observer has let go of it.
  std::unique_ptr<OutlineNode> owned = Detach(node);
  if (Observer) Observer->AfterRemove();
}

bool Outline::MoveBefore(OutlineNode *node, OutlineNode *target) {
  // Contains holds for node == target too, so moving a node before itself is refused.
  if (node->Contains(target)) return false;
  // The observer hears the index while the node is still in place, and the insert re-reads it
  // after the detach. With siblings [N, X, T] the observer hears 2, and N goes in at 1, giving [X,
  // N, T].
  if (Observer) Observer->BeforeMove(node, target->Parent(), target->Index());
  std::unique_ptr<OutlineNode> owned = Detach(node);
  OutlineNode *owner = target->ParentNode;
  owned->ParentNode = owner;
  owner->ChildNodes.insert(owner->ChildNodes.begin() + target->Index(), std::move(owned));
  if (Observer) Observer->AfterMove();
  return true;
}

bool Outline::MoveAsLastChild(OutlineNode *node, OutlineNode *parent) {
  // A null parent means the top level, which no node contains.
  if (parent != nullptr && node->Contains(parent)) return false;
  OutlineNode *owner = ParentOrRoot(parent);
  // This is the count before the node leaves, so a node already under this owner ends at count -
  // 1.
  if (Observer) Observer->BeforeMove(node, parent, static_cast<int>(owner->ChildNodes.size()));
  std::unique_ptr<OutlineNode> owned = Detach(node);
  owned->ParentNode = owner;
  owner->ChildNodes.push_back(std::move(owned));
  if (Observer) Observer->AfterMove();
  return true;
}

void Outline::SortEverySiblingList(
    const std::function<bool(const std::string &, const std::string &)> &less) {
  std::function<void(OutlineNode &)> sort = [&](OutlineNode &node) {
    std::stable_sort(node.ChildNodes.begin(), node.ChildNodes.end(),
                     [&](const auto &a, const auto &b) { return less(a->Text, b->Text); });
    for (auto &child : node.ChildNodes) sort(*child);
  };
  // Reported as a full reset. IndexHints go stale, but Index() checks them.
  Reset(true);
  sort(Root);
  Reset(false);
}

void Outline::SetChecked(OutlineNode *node, bool checked) {
  node->Checked = checked;
  // Sets the whole sub-tree without telling the observer. Check and SetAllChecked add the
  // notification.
  for (auto &child : node->ChildNodes) SetChecked(child.get(), checked);
}

void Outline::Check(OutlineNode *node, bool checked) {
  SetChecked(node, checked);
  if (Observer) Observer->Changed(node, true);
}

void Outline::SetAllChecked(bool checked) {
  for (auto &top : Root.ChildNodes) {
    SetChecked(top.get(), checked);
    if (Observer) Observer->Changed(top.get(), true);
  }
}

void Outline::SetText(OutlineNode *node, const std::string &text) {
  node->Text = text;
  if (Observer) Observer->Changed(node, false);
}

void Outline::ExpandAll() {
  // Expanded changes without any observer call.
  for (OutlineNode *node : Nodes()) node->Expanded = true;
}

}  // namespace kelvanor::dict
