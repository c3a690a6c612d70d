/*
 * Edits the inclusion outline and the exclusion list behind the Dictionaries page and its add
 * dialog. Most edits change Ws.Outlines.ListBox or EListBox, save it to the file named in the
 * options, and call MarkStale. A node whose text holds "(" is a word entry such as "WORD
 * (weight)"; any other node is a category. ExistingWords caches the outline's words for duplicate
 * checks and is built on first need. CategoryTree mirrors only the categories for the add dialog,
 * and TreeTargets maps each tree node back to its outline node. OpenAddDialog fills both, and
 * AddFromDialog calls it when the tree is empty.
 */
#include "dict/dictionary_editor.h"

#include <algorithm>

#include "core/text.h"
#include "dict/dictionary_files.h"
#include "dict/lookup.h"

namespace kelvanor::dict {

namespace {

// This is the text of the add dialog's single top node, which stands for the outline's top level.
constexpr const char *RootText = "<ROOT>";
// A weight read from an entry is clamped to this range in BeginChangeWord; for example, 25000
// becomes 10000.
constexpr int MinWeight = -10000;
constexpr int MaxWeight = 10000;

std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> SplitAtBlanks(const std::string &text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t blank = text.find(' ', start);
    const std::size_t end = blank == std::string::npos ? text.size() : blank;
    // Runs of blanks give no empty words; for example, " a  b " gives "a" and "b".
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// A node whose text holds "(" is a word entry; any other node is a category.
bool IsEntryNode(const OutlineNode *node) {
  return node->Text.find('(') != std::string::npos;
}

// Texts that would break the one-node-a-line file.
bool FitsOnALine(const std::string &text) {
  return text.find_first_of("\t\r\n") == std::string::npos;
}

}  // namespace

bool DictionaryEditor::SaveInclusion() {
  // An empty ChangeL is refused with a message. Save errors are shown and give false rather than
  // being thrown.
  if (Ws.Options.ChangeL.empty()) {
    Ws.Ui.ShowError("No inclusion file is chosen.");
    return false;
  }
  try {
    Ws.Outlines.ListBox.SaveToFile(Ws.Options.ChangeL);
    return true;
  } catch (const DictionaryError &e) {
    Ws.Ui.ShowError(e.what());
    return false;
  }
}

bool DictionaryEditor::SaveExclusion() {
  if (Ws.Options.ExclusionL.empty()) {
    Ws.Ui.ShowError("No exclusion file is chosen.");
    return false;
  }
  try {
    Ws.Outlines.EListBox.SaveToFile(Ws.Options.ExclusionL);
    return true;
  } catch (const DictionaryError &e) {
    Ws.Ui.ShowError(e.what());
    return false;
  }
}

void DictionaryEditor::ReloadInclusion(bool checked) {
  try {
    // A load failure is shown, but the check state is still applied to whatever the viewer holds.
    Ws.Outlines.ListBox.LoadFromFile(Ws.Options.ChangeL);
  } catch (const DictionaryError &e) {
    Ws.Ui.ShowError(e.what());
  }
  Ws.Outlines.ListBox.SetAllChecked(checked);
}

void DictionaryEditor::SaveDictionaryOutline() {
  SaveInclusion();
  // Unlike the value set when a file is opened, this one is at least 2; for example, an outline
  // with MaxDepth 0 gives 2.
  Ws.Options.IncludeLevelMax = std::max(2, 1 + Ws.Outlines.ListBox.MaxDepth());
}

void DictionaryEditor::RebuildExistingWords() {
  ExistingWords.Clear();
  // Gathered first and sorted once: inserting 178,000 words one by one in sorted place would
  // move the list's tail for each of them.
  ExistingWords.SetSorted(false);
  for (const OutlineNode *node : Ws.Outlines.ListBox.Nodes())
    if (IsWordEntryText(node->Text)) ExistingWords.Add(node->Text.substr(0, node->Text.find(" (")));
  ExistingWords.SetSorted(true);
  // The cache is marked valid, so AddInclusionWord builds it only once.
  ExistingWordsBuilt = true;
}

bool DictionaryEditor::AddInclusionWord(const std::string &word, const std::string &categoryPath) {
  const std::string w = Trim(word);
  // Blanks are trimmed, and an empty word or one holding a tab or line end is refused without a
  // message.
  if (w.empty() || !FitsOnALine(w)) return false;
  if (!ExistingWordsBuilt) RebuildExistingWords();
  // Duplicates are refused only when Overlap is off.
  if (!Ws.Options.Overlap && ExistingWords.IndexOf(w) >= 0) {
    Ws.Ui.ShowError("Word : " + w + " already exists");
    return false;
  }
  // The entry carries the current ToWeight; for example, the word DOG with ToWeight 3 gives "DOG
  // (3)".
  const std::string entry = w + " (" + std::to_string(ToWeight) + ")";
  Outline &outline = Ws.Outlines.ListBox;
  if (categoryPath.empty()) {
    // With an empty path, the entry goes first at the top level.
    outline.InsertChild(nullptr, 0, entry);
  } else {
    OutlineNode *category = nullptr;
    for (OutlineNode *node : outline.Nodes())
      if (!IsEntryNode(node) && node->FullPath() == categoryPath) {
        category = node;
        break;
      }
    if (category == nullptr) return false;
    // Word entries stay in alphabetical order among the category's words before its first
    // sub-category.
    int at = static_cast<int>(category->Children().size());
    for (std::size_t i = 0; i < category->Children().size(); ++i) {
      const OutlineNode *child = category->Children()[i].get();
      if (!IsEntryNode(child)) break;
      if (core::CompareTextNoCase(child->Text, entry) >= 0) {
        at = static_cast<int>(i);
        break;
      }
    }
    outline.InsertChild(category, at, entry);
  }
  // The cache is updated at once, so later words of the same text are checked against this one.
  ExistingWords.Add(w);
  // While HoldSaves is set, the file is not written here.
  if (!HoldSaves) SaveInclusion();
  Ws.MarkStale();
  return true;
}

void DictionaryEditor::AddAllInclusionWOrds(const std::string &text,
                                            const std::string &categoryPath) {
  // Each blank-separated word is added on its own, and a refused word does not stop the rest.
  for (const std::string &word : SplitAtBlanks(Trim(text))) AddInclusionWord(word, categoryPath);
}

void DictionaryEditor::AddExclusionWords(const std::string &words) {
  const std::string &path = Ws.Options.ExclusionL;
  if (path.empty()) {
    Ws.Ui.ShowError("No exclusion file is chosen.");
    return;
  }
  core::TS_StringList &list = Ws.Model.ExclusionWords;
  bool changed = false;
  try {
    for (const std::string &word : SplitAtBlanks(words)) {
      if (!FitsOnALine(word)) continue;
      // The list is reloaded from the file and the pattern lists are prepared for each word, so
      // each lookup sees what is on disk, including words written earlier in this call.
      list.LoadLines(ResolvePath(path));
      // Only the first empty line, if any, is dropped, so it is not written back.
      if (const int blank = list.IndexOf(""); blank >= 0) list.Delete(blank);
      PreparePatternLists(Ws.Model);
      // A word the exclusion lookup already matches is skipped rather than added again.
      if (Lookup(Ws.Model, DictionaryList::Exclusion, word, Ws.Scanner, nullptr, false) >= 0)
        continue;
      list.Add(word);
      // Each accepted word rewrites the file at once, atomically.
      WriteTextLinesAtomic(path, list.ToVector());
      changed = true;
    }
    if (changed) Ws.Outlines.EListBox.LoadFromFile(path);
  } catch (const std::exception &e) {
    Ws.Ui.ShowError(e.what());
  }
  // The pattern lists are prepared again after the loop, even when an error was shown, so that
  // they match the list as it now stands.
  PreparePatternLists(Ws.Model);
  if (changed) Ws.MarkStale();
}

void DictionaryEditor::RemoveIncludedItem(const std::string &item) {
  if (item.empty()) return;
  Outline &outline = Ws.Outlines.ListBox;
  try {
    // The outline is first reloaded from the file, so changes to the viewer that were not saved
    // are dropped before the removal.
    outline.LoadFromFile(Ws.Options.ChangeL);
  } catch (const DictionaryError &e) {
    Ws.Ui.ShowError(e.what());
    return;
  }
  // From the last node to the first, so that a node's sub-tree is visited before the node.
  const std::vector<OutlineNode *> nodes = outline.Nodes();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    OutlineNode *node = *it;
    const std::string &text = node->Text;
    if (text.find(item) == std::string::npos) continue;
    const std::string path = node->FullPath();
    // A node is removed when its text equals the item or starts with the item followed by " (";
    // when its path starts with the item and "\"; or when its path holds "\" followed by the item
    // and a blank. For example, the item CAR removes "CAR (1)" and everything under a top category
    // named CAR.
    if (text == item || text.rfind(item + " (", 0) == 0 || path.rfind(item + "\\", 0) == 0 ||
        path.find("\\" + item + " ") != std::string::npos)
      outline.Delete(node);
  }
  SaveInclusion();
  Ws.MarkStale();
}

void DictionaryEditor::PrepareAddFor(const OutlineNode *selected) {
  // With nothing selected, the add goes to the top level. A node with children is itself the
  // category, and a leaf uses its parent's path, which is empty at the top level.
  if (selected == nullptr) {
    CurrentCategoryPath.clear();
  } else if (selected->HasChildren()) {
    CurrentCategoryPath = selected->FullPath();
  } else {
    CurrentCategoryPath = selected->Parent() ? selected->Parent()->FullPath() : std::string();
  }
}

bool DictionaryEditor::RemoveInclusionNode(OutlineNode *node) {
  // Only a node with children asks for confirmation; a leaf is deleted at once.
  if (node->HasChildren() && !Ws.Ui.Confirm("Are you sure you want to delete this category?"))
    return false;
  Ws.Outlines.ListBox.Delete(node);
  SaveInclusion();
  Ws.MarkStale();
  return true;
}

void DictionaryEditor::EditCategoryName(OutlineNode *node) {
  const std::optional<std::string> answer = Ws.Ui.InputBox("Edit name", "Name", node->Text);
  if (!answer) return;
  const std::string name = Ws.Prepare(*answer);
  // An empty name would leave a blank line, and the category's content without its parent.
  if (name.empty() || name == node->Text || !FitsOnALine(name)) return;
  Ws.Outlines.ListBox.SetText(node, name);
  SaveDictionaryOutline();
}

std::string DictionaryEditor::BeginChangeWord(const OutlineNode *node) {
  const std::string &text = node->Text;
  int weight = 0;
  // The weight is taken only when the text parses; otherwise ToWeight keeps its previous value.
  if (ParseEntryWeight(text, weight)) ToWeight = std::clamp(weight, MinWeight, MaxWeight);
  CurrentCategoryPath = node->Parent() ? node->Parent()->FullPath() : std::string();
  // OpenAddDialog rebuilds ExistingWords and the category tree, and selects the node's parent
  // category.
  OpenAddDialog();
  // The word part before "(", trimmed, is returned for the dialog to show.
  return Trim(text.substr(0, text.find('(')));
}

void DictionaryEditor::FinishChangeWord(OutlineNode *node, const std::string &fromStr) {
  Outline &outline = Ws.Outlines.ListBox;
  const std::string oldText = node->Text;
  const std::string oldWord = Trim(oldText.substr(0, oldText.find('(')));
  OutlineNode *parent = node->Parent();
  const int index = node->Index();
  // The old entry and its cached word are removed first, so adding the same word again is not
  // refused as a duplicate.
  outline.Delete(node);
  if (const int at = ExistingWords.IndexOf(oldWord); at >= 0) ExistingWords.Delete(at);
  const int before = outline.Count();
  AddAllInclusionWOrds(fromStr, CurrentCategoryPath);
  // Success is judged by the node count: any word added makes it larger than it was after the
  // deletion.
  if (outline.Count() == before) {
    // Nothing replaced the entry (every new word was refused): it stays where it was.
    outline.InsertChild(parent, index, oldText);
    ExistingWords.Add(oldWord);
    return;
  }
  // AddInclusionWord has already marked the workspace for each word it added; this extra mark
  // happens only while substitution is active.
  if (Ws.Options.SubstitutionActive) Ws.MarkStale();
}

void DictionaryEditor::SortDictionaryFile() {
  app::BusyScope busy(Ws.Ui);
  Ws.Ui.ShowStatus("Copying");
  Outline &outline = Ws.Outlines.ListBox;
  try {
    // Sorting works on the file's content, which is reloaded first.
    outline.LoadFromFile(Ws.Options.ChangeL);
  } catch (const DictionaryError &e) {
    Ws.Ui.ShowError(e.what());
    Ws.Ui.ShowStatus("");
    return;
  }
  Ws.Ui.ShowProgress(0);
  Ws.Ui.ShowStatus("Sorting");
  // Siblings are sorted among themselves, so every category keeps its own content whatever
  // characters its name holds.
  outline.SortEverySiblingList(
      [](const std::string &a, const std::string &b) { return core::CompareTextNoCase(a, b) < 0; });
  Ws.Ui.ShowProgress(50);
  Ws.Ui.ShowStatus("Saving");
  // After a successful save, the viewer is reloaded from the sorted file with every node checked.
  if (SaveInclusion()) ReloadInclusion(true);
  Ws.Ui.HideProgress();
  Ws.Ui.ShowStatus("");
  Ws.MarkStale();
}

void DictionaryEditor::DropNode(OutlineNode *dragged, OutlineNode *target, bool altHeld) {
  Outline &outline = Ws.Outlines.ListBox;
  // A node is never moved onto itself or into its own sub-tree, but the file is saved in every
  // case.
  if (dragged != target && !dragged->Contains(target)) {
    // Dropping onto an entry, or with Alt held, places the node before the target; dropping onto a
    // category makes it that category's last child.
    if (IsEntryNode(target) || altHeld)
      outline.MoveBefore(dragged, target);
    else
      outline.MoveAsLastChild(dragged, target);
  }
  SaveInclusion();
  Ws.MarkStale();
}

void DictionaryEditor::SetNodeChecked(OutlineNode *node, bool checked) {
  Ws.Outlines.ListBox.Check(node, checked);
  Ws.MarkStale();
}

void DictionaryEditor::SelectAll(bool checked) {
  ReloadInclusion(checked);
  Ws.MarkStale();
}

void DictionaryEditor::RemoveExclusionNode(OutlineNode *node) {
  Ws.Outlines.EListBox.Delete(node);
  SaveExclusion();
  Ws.MarkStale();
}

void DictionaryEditor::EditExclusionNode(OutlineNode *node, const std::string &text) {
  // The removal is saved before the new words are added, since adding reloads the list from the
  // file.
  Ws.Outlines.EListBox.Delete(node);
  // If the save fails, the new words are not added.
  if (!SaveExclusion()) return;
  AddExclusionWords(text);
  if (Ws.Options.ExclusionActive) Ws.MarkStale();
}

void DictionaryEditor::OpenAddDialog() {
  RebuildExistingWords();
  CategoryTree.Clear();
  TreeTargets.clear();
  // The root maps to nullptr, which means the outline's top level.
  OutlineNode *root = CategoryTree.AddChild(nullptr, RootText);
  TreeTargets[root] = nullptr;
  // copy visits every outline node but adds only categories to the tree. The children of an entry
  // are attached under the nearest category node of the tree.
  std::function<void(OutlineNode *, OutlineNode *)> copy = [&](OutlineNode *listNode,
                                                               OutlineNode *treeParent) {
    for (const auto &child : listNode->Children()) {
      OutlineNode *under = treeParent;
      if (!IsEntryNode(child.get())) {
        under = CategoryTree.AddChild(treeParent, child->Text);
        TreeTargets[under] = child.get();
      }
      copy(child.get(), under);
    }
  };
  for (const auto &top : Ws.Outlines.ListBox.TopNodes()) {
    OutlineNode *under = root;
    if (!IsEntryNode(top.get())) {
      under = CategoryTree.AddChild(root, top->Text);
      TreeTargets[under] = top.get();
    }
    copy(top.get(), under);
  }
  CategoryTree.ExpandAll();
  // The category chosen earlier is looked up by its path under the root; when it is not found, the
  // root is selected.
  SelectedCategory = CategoryTree.FindByPath(std::string(RootText) + "\\" + CurrentCategoryPath);
  if (SelectedCategory == nullptr) SelectedCategory = root;
}

std::string DictionaryEditor::PathOfTreeNode(const OutlineNode *treeNode) const {
  if (treeNode == nullptr) return {};
  const std::string path = treeNode->FullPath();
  const std::string prefix = std::string(RootText) + "\\";
  // The root itself, whose path has no trailing "\", and any path outside it give an empty path,
  // which means the top level.
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : std::string();
}

void DictionaryEditor::AddFromDialog(const std::string &fromStr, AddKind kind) {
  // The tree is built on first use, so TreeTargets is filled before it is read.
  if (CategoryTree.Empty()) OpenAddDialog();
  if (kind == AddKind::Words) {
    CurrentCategoryPath = PathOfTreeNode(SelectedCategory);
    AddAllInclusionWOrds(fromStr, CurrentCategoryPath);
    Ws.MarkStale();
    return;
  }
  OutlineNode *root = CategoryTree.TopNodes().front().get();
  // A main category always goes under the root; other categories go under the selected tree node.
  if (kind == AddKind::MainCategory || SelectedCategory == nullptr) SelectedCategory = root;
  OutlineNode *treeParent = SelectedCategory;
  for (const std::string &name : SplitAtBlanks(Trim(fromStr))) {
    const std::vector<OutlineNode *> known = CategoryTree.Nodes();
    // Names holding a tab, a line end or a parenthesis are skipped, since "(" would turn the node
    // into an entry.
    if (!FitsOnALine(name) || name.find_first_of("()") != std::string::npos) continue;
    // A name already used by any tree node, at any level, is refused.
    if (std::any_of(known.begin(), known.end(),
                    [&](const OutlineNode *n) { return n->Text == name; })) {
      Ws.Ui.ShowError("Category " + name + " already exists");
      continue;
    }
    OutlineNode *listParent =
        (treeParent == root || kind == AddKind::MainCategory) ? nullptr : TreeTargets[treeParent];
    OutlineNode *listNode = Ws.Outlines.ListBox.AddChild(listParent, name);
    OutlineNode *treeNode = CategoryTree.AddChild(treeParent, name);
    treeNode->Expanded = true;
    TreeTargets[treeNode] = listNode;
    // treeParent is not updated, so every name of one call gets the same parent; for example, "A
    // B" adds A and B side by side. The last name added becomes the selection.
    SelectedCategory = treeNode;
  }
  SaveDictionaryOutline();
  Ws.MarkStale();
}

void DictionaryEditor::CloseAddDialog() {
  // The selection's path is kept, so the next time the dialog opens it selects the same category.
  CurrentCategoryPath = PathOfTreeNode(SelectedCategory);
}

}  // namespace kelvanor::dict
