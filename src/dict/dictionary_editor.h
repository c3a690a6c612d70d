#pragma once

// The editing operations on the dictionaries, called by the Dictionaries page, the Word count and
// Crosstab pages, the suggestions dialog and the text editor. Every edit is written to its file at
// once (atomically) and, where it changes what is counted, marks the counts stale; the engine's
// model follows the files at the next counting run.
//
// The add/change dialog ("Add Words / Categories", "Change word") keeps its state here too: the
// words already in the dictionary, the category tree of its "Location:" box and the category
// that receives new words.

#include <string>
#include <unordered_map>
#include <vector>

#include "core/string_list.h"
#include "dict/dictionary_workspace.h"
#include "dict/outline.h"

namespace kelvanor::dict {

class DictionaryEditor {
 public:
  explicit DictionaryEditor(DictionaryWorkspace workspace) : Ws(std::move(workspace)) {}

  // --- Shared operations ----------------------------------------------------------------------

  // Adds one word entry "WORD (weight)" (weight = ToWeight) to the category at `categoryPath`
  // ("\"-joined; empty = first node of the top level), among the category's word entries in
  // case-insensitive alphabetical order, and saves. Without overlaps a word already in
  // ExistingWords is refused with "Word : WORD already exists". Returns whether it was added
  // (nothing is added when no category has that path).
  bool AddInclusionWord(const std::string &word, const std::string &categoryPath);
  // Splits the trimmed text at blanks and adds every word in order.
  void AddAllInclusionWOrds(const std::string &text, const std::string &categoryPath);
  // Adds the words (split at blanks) to the exclusion file, skipping those the list already
  // matches (exactly, by a pattern or a phrase); the file is saved and the viewer reloaded.
  void AddExclusionWords(const std::string &words);
  // Deletes every node of the inclusion dictionary that codes the item (the category and its
  // content, and every entry of that word), then saves.
  void RemoveIncludedItem(const std::string &item);
  // Saves the inclusion outline to its file and sets IncludeLevelMax to one more than the deepest
  // indentation, at least 2.
  void SaveDictionaryOutline();

  // The category that receives new words ("\"-joined path, empty = the top level).
  std::string CurrentCategoryPath;
  // While set, AddInclusionWord leaves the file to one SaveDictionaryOutline at the end, so that
  // adding many words at once writes the file once.
  bool HoldSaves = false;
  // "&Weight:" of the add dialog, -10000 .. 10000.
  int ToWeight = 1;
  // The word part of every word entry of the inclusion file (sorted); rebuilt when the add
  // dialog opens, and before the first AddInclusionWord when it was never built.
  core::TS_StringList ExistingWords{true, core::Duplicates::Accept};
  void RebuildExistingWords();

  // --- The inclusion view ---------------------------------------------------------------------

  // "&Add": CurrentCategoryPath := the selected node when it has children, else its parent.
  void PrepareAddFor(const OutlineNode *selected);
  // "&Remove": a node with children asks "Are you sure you want to delete this category?" first.
  // Returns whether the node was deleted.
  bool RemoveInclusionNode(OutlineNode *node);
  // "E&dit" on a category: "Edit name" input box; the new name (upper-cased with case folding)
  // replaces the text when it differs. Counts are not marked stale by a rename.
  void EditCategoryName(OutlineNode *node);
  // "E&dit" on a word entry, before the dialog opens in change mode: returns the word part for
  // FromStr, sets ToWeight (kept when the weight is not a number) and CurrentCategoryPath.
  std::string BeginChangeWord(const OutlineNode *node);
  // OK of the change dialog: the entry is replaced by the words of `fromStr` under
  // CurrentCategoryPath, in their sorted place.
  void FinishChangeWord(OutlineNode *node, const std::string &fromStr);
  // "Sort": categories and word entries in case-insensitive alphabetical order at every level,
  // each category keeping its own content.
  void SortDictionaryFile();
  // A drop of `dragged` on `target`: before the target when it is a word entry or Alt is held,
  // else as its last child. A drop on itself (or into its own sub-tree) moves nothing. The
  // outline is saved and the counts marked stale in every case.
  void DropNode(OutlineNode *dragged, OutlineNode *target, bool altHeld);
  // Checking a node (its sub-tree follows).
  void SetNodeChecked(OutlineNode *node, bool checked);
  // "Select all" / "Deselect all": reload from the file with every node (un)checked.
  void SelectAll(bool checked);

  // --- The exclusion view ---------------------------------------------------------------------

  // "&Remove": deletes the node and saves the file.
  void RemoveExclusionNode(OutlineNode *node);
  // "E&dit": replaces the entry by the words of `text`; marks the counts stale only while the
  // exclusion list is active.
  void EditExclusionNode(OutlineNode *node, const std::string &text);

  // --- The add/change dialog ------------------------------------------------------------------

  // The "Location:" tree: "<ROOT>" and under it every category of the inclusion dictionary in
  // file order (word entries left out), fully expanded.
  Outline CategoryTree;
  OutlineNode *SelectedCategory = nullptr;
  // Opening the dialog: ExistingWords and the tree are rebuilt; the node "<ROOT>\" +
  // CurrentCategoryPath is selected (the root when none matches).
  void OpenAddDialog();
  // "&Add" with "&Words", "&Main category" or "&Sub-category".
  enum class AddKind { Words, MainCategory, SubCategory };
  void AddFromDialog(const std::string &fromStr, AddKind kind);
  // Closing the dialog by any button: CurrentCategoryPath := the selected tree node's path.
  void CloseAddDialog();

 private:
  bool SaveInclusion();
  bool SaveExclusion();
  void ReloadInclusion(bool checked);
  std::string PathOfTreeNode(const OutlineNode *treeNode) const;

  DictionaryWorkspace Ws;
  bool ExistingWordsBuilt = false;
  // Each tree node's category node in the inclusion outline.
  std::unordered_map<const OutlineNode *, OutlineNode *> TreeTargets;
};

}  // namespace kelvanor::dict
