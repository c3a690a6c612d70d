#pragma once

// A sequence kept in a counted B+-tree: every inner node knows how many values each child holds,
// so that access by position, insertion and erasure at a position cost O(log n), and a sequence
// held in key order can be searched by key in O(log n) while the search still yields the
// position. TS_StringList stands on it: a sorted word list of a million entries grows one word at
// a time without the O(n) shifting of a plain array.
//
// Keys: KeyOf::Key(value) gives a value's key. Inner nodes keep, for every child but the first, a
// separator copied from the key of that child's first value when the child was made. Separators
// are bounds, not exact minima: every key in child i lies between separator i and separator i+1
// (both inclusive), which is what a search needs, and stays true when values are erased. The
// separators only mean something while the values are in key order; positional inserts into an
// unordered sequence may leave them meaningless, and the key searches must then not be used until
// the sequence is rebuilt in order with Assign.
//
// Position access remembers the last leaf it reached, so reading the positions one after another
// costs O(1) each. References returned by At stay valid until the next insertion, erasure or
// rebuild.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvanor::core {

template <class T, class KeyOf>
class CountedTree {
 public:
  CountedTree() = default;
  CountedTree(const CountedTree &other) { Assign(other.ToVector()); }
  CountedTree &operator=(const CountedTree &other) {
    if (this != &other) Assign(other.ToVector());
    return *this;
  }
  CountedTree(CountedTree &&other) noexcept { Swap(other); }
  CountedTree &operator=(CountedTree &&other) noexcept {
    Swap(other);
    return *this;
  }

  size_t Size() const { return root_ ? CountOf(root_.get()) : 0; }

  T &At(size_t index) { return const_cast<T &>(std::as_const(*this).At(index)); }
  const T &At(size_t index) const {
    assert(index < Size() && "CountedTree position out of range");
    if (cache_.version == version_ && cache_.leaf && index >= cache_.start &&
        index < cache_.start + cache_.leaf->items.size()) {
      return cache_.leaf->items[index - cache_.start];
    }
    const Node *node = root_.get();
    size_t start = 0;
    while (!node->isLeaf) {
      const Inner *inner = static_cast<const Inner *>(node);
      size_t c = 0;
      size_t pos = index - start;
      while (pos >= inner->counts[c]) {
        pos -= inner->counts[c];
        start += inner->counts[c];
        ++c;
      }
      node = inner->children[c].get();
    }
    cache_ = {static_cast<const Leaf *>(node), start, version_};
    return cache_.leaf->items[index - start];
  }

  void InsertAt(size_t index, T value) {
    assert(index <= Size() && "CountedTree insert position out of range");
    PositionChooser chooser{index, 0};
    Insert(std::move(value), chooser);
  }

  // Inserts before the first value whose key is not less than the value's key (cmp is a
  // three-way comparison of keys); returns the position the value went to.
  template <class Cmp>
  size_t InsertSorted(T value, Cmp cmp) {
    const std::string key(KeyOf::Key(value));
    KeyChooser<Cmp> chooser{key, cmp, 0};
    Insert(std::move(value), chooser);
    return chooser.position;
  }

  // Position of the first value whose key is not less than key (Size() when there is none).
  template <class Cmp>
  size_t LowerBound(std::string_view key, Cmp cmp) const {
    if (!root_) return 0;
    KeyChooser<Cmp> chooser{key, cmp, 0};
    const Node *node = root_.get();
    while (!node->isLeaf) {
      const Inner *inner = static_cast<const Inner *>(node);
      node = inner->children[chooser.Child(*inner)].get();
    }
    const Leaf *leaf = static_cast<const Leaf *>(node);
    const size_t start = chooser.position;
    const size_t index = chooser.LeafIndex(*leaf);
    // The caller usually reads the value found next: remember the leaf for At.
    cache_ = {leaf, start, version_};
    return start + index;
  }

  void EraseAt(size_t index) {
    assert(index < Size() && "CountedTree erase position out of range");
    ++version_;
    EraseFrom(root_.get(), index);
    while (!root_->isLeaf && static_cast<Inner *>(root_.get())->children.size() == 1) {
      root_ = std::move(static_cast<Inner *>(root_.get())->children[0]);
    }
    if (CountOf(root_.get()) == 0) root_.reset();
  }

  void Clear() {
    ++version_;
    root_.reset();
  }

  // Replaces the contents by values (in the given order) in one O(n) build. Leaves are filled to
  // three quarters, leaving room for later inserts, or, `packed`, to the brim, for a sequence
  // built once and mostly read (a later insert then splits the leaf it lands in).
  void Assign(std::vector<T> values, bool packed = false) {
    ++version_;
    root_.reset();
    if (values.empty()) return;
    const size_t kFill = packed ? kMaxItems : kMaxItems * 3 / 4;
    Level level;
    for (size_t first = 0; first < values.size(); first += kFill) {
      const size_t last = std::min(values.size(), first + kFill);
      auto leaf = std::make_unique<Leaf>();
      leaf->items.reserve(kMaxItems + 1);
      for (size_t i = first; i < last; ++i) leaf->items.push_back(std::move(values[i]));
      level.keys.emplace_back(KeyOf::Key(leaf->items.front()));
      level.counts.push_back(last - first);
      level.nodes.push_back(std::move(leaf));
    }
    while (level.nodes.size() > 1) {
      Level upper;
      for (size_t first = 0; first < level.nodes.size(); first += kFill) {
        const size_t last = std::min(level.nodes.size(), first + kFill);
        auto inner = std::make_unique<Inner>();
        for (size_t i = first; i < last; ++i) {
          inner->children.push_back(std::move(level.nodes[i]));
          inner->counts.push_back(level.counts[i]);
          inner->keys.push_back(std::move(level.keys[i]));
          inner->total += level.counts[i];
        }
        upper.keys.push_back(inner->keys.front());
        upper.counts.push_back(inner->total);
        upper.nodes.push_back(std::move(inner));
      }
      level = std::move(upper);
    }
    root_ = std::move(level.nodes.front());
  }

  // Moves every value out, in order, leaving the tree empty.
  std::vector<T> Release() {
    std::vector<T> out;
    out.reserve(Size());
    ForEachNode(root_.get(), [&](T &value) { out.push_back(std::move(value)); });
    Clear();
    return out;
  }

  std::vector<T> ToVector() const {
    std::vector<T> out;
    out.reserve(Size());
    ForEach([&](const T &value) { out.push_back(value); });
    return out;
  }

  template <class F>
  void ForEach(F f) const {
    ForEachNode(root_.get(), [&](T &value) { f(static_cast<const T &>(value)); });
  }
  template <class F>
  void ForEachMutable(F f) {
    ForEachNode(root_.get(), f);
  }

 private:
  static constexpr size_t kMaxItems = 64;     // values per leaf
  static constexpr size_t kMaxChildren = 64;  // children per inner node

  struct Node {
    explicit Node(bool leaf) : isLeaf(leaf) {}
    virtual ~Node() = default;
    bool isLeaf;
  };
  struct Leaf : Node {
    Leaf() : Node(true) {}
    std::vector<T> items;
  };
  struct Inner : Node {
    Inner() : Node(false) {}
    std::vector<std::unique_ptr<Node>> children;
    std::vector<size_t> counts;
    std::vector<std::string> keys;  // keys[0] is not used
    size_t total = 0;
  };
  struct Level {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<size_t> counts;
    std::vector<std::string> keys;
  };
  struct Split {
    std::unique_ptr<Node> right;
    std::string key;
    size_t count = 0;
  };
  struct Cache {
    const Leaf *leaf = nullptr;
    size_t start = 0;
    uint64_t version = 0;
  };

  struct PositionChooser {
    size_t remaining;
    size_t position;
    size_t Child(const Inner &inner) {
      size_t c = 0;
      while (c + 1 < inner.children.size() && remaining > inner.counts[c]) {
        remaining -= inner.counts[c];
        position += inner.counts[c];
        ++c;
      }
      return c;
    }
    size_t LeafIndex(const Leaf &) {
      position += remaining;
      return remaining;
    }
  };

  template <class Cmp>
  struct KeyChooser {
    std::string_view key;
    Cmp &cmp;
    size_t position;
    size_t Child(const Inner &inner) {
      // The child to descend is the last one whose separator is less than the key.
      size_t lo = 1, hi = inner.children.size();
      while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cmp(std::string_view(inner.keys[mid]), key) < 0) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      const size_t c = lo - 1;
      for (size_t i = 0; i < c; ++i) position += inner.counts[i];
      return c;
    }
    size_t LeafIndex(const Leaf &leaf) {
      size_t lo = 0, hi = leaf.items.size();
      while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cmp(KeyOf::Key(leaf.items[mid]), key) < 0) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      position += lo;
      return lo;
    }
  };

  static size_t CountOf(const Node *node) {
    return node->isLeaf ? static_cast<const Leaf *>(node)->items.size()
                        : static_cast<const Inner *>(node)->total;
  }

  template <class Chooser>
  void Insert(T &&value, Chooser &chooser) {
    ++version_;
    if (!root_) {
      auto leaf = std::make_unique<Leaf>();
      leaf->items.reserve(kMaxItems + 1);
      root_ = std::move(leaf);
    }
    Split split;
    if (InsertInto(root_.get(), std::move(value), chooser, split)) {
      auto inner = std::make_unique<Inner>();
      const size_t leftCount = CountOf(root_.get());
      inner->children.push_back(std::move(root_));
      inner->counts.push_back(leftCount);
      inner->keys.emplace_back();
      inner->children.push_back(std::move(split.right));
      inner->counts.push_back(split.count);
      inner->keys.push_back(std::move(split.key));
      inner->total = leftCount + split.count;
      root_ = std::move(inner);
    }
  }

  // Inserts into the subtree; returns true when the node had to split (split then holds the new
  // right sibling).
  template <class Chooser>
  static bool InsertInto(Node *node, T &&value, Chooser &chooser, Split &split) {
    if (node->isLeaf) {
      Leaf *leaf = static_cast<Leaf *>(node);
      const size_t k = chooser.LeafIndex(*leaf);
      leaf->items.insert(leaf->items.begin() + k, std::move(value));
      if (leaf->items.size() <= kMaxItems) return false;
      auto right = std::make_unique<Leaf>();
      right->items.reserve(kMaxItems + 1);
      const size_t mid = leaf->items.size() / 2;
      for (size_t i = mid; i < leaf->items.size(); ++i) {
        right->items.push_back(std::move(leaf->items[i]));
      }
      leaf->items.erase(leaf->items.begin() + mid, leaf->items.end());
      split.key = std::string(KeyOf::Key(right->items.front()));
      split.count = right->items.size();
      split.right = std::move(right);
      return true;
    }
    Inner *inner = static_cast<Inner *>(node);
    const size_t c = chooser.Child(*inner);
    ++inner->counts[c];
    ++inner->total;
    Split childSplit;
    if (!InsertInto(inner->children[c].get(), std::move(value), chooser, childSplit)) {
      return false;
    }
    inner->counts[c] -= childSplit.count;
    inner->children.insert(inner->children.begin() + c + 1, std::move(childSplit.right));
    inner->counts.insert(inner->counts.begin() + c + 1, childSplit.count);
    inner->keys.insert(inner->keys.begin() + c + 1, std::move(childSplit.key));
    if (inner->children.size() <= kMaxChildren) return false;
    auto right = std::make_unique<Inner>();
    const size_t mid = inner->children.size() / 2;
    for (size_t i = mid; i < inner->children.size(); ++i) {
      right->children.push_back(std::move(inner->children[i]));
      right->counts.push_back(inner->counts[i]);
      right->keys.push_back(std::move(inner->keys[i]));
      right->total += inner->counts[i];
    }
    inner->children.resize(mid);
    inner->counts.resize(mid);
    inner->keys.resize(mid);
    inner->total -= right->total;
    split.key = std::move(right->keys.front());
    right->keys.front().clear();
    split.count = right->total;
    split.right = std::move(right);
    return true;
  }

  static void EraseFrom(Node *node, size_t index) {
    if (node->isLeaf) {
      Leaf *leaf = static_cast<Leaf *>(node);
      leaf->items.erase(leaf->items.begin() + index);
      return;
    }
    Inner *inner = static_cast<Inner *>(node);
    size_t c = 0;
    while (index >= inner->counts[c]) index -= inner->counts[c++];
    EraseFrom(inner->children[c].get(), index);
    --inner->counts[c];
    --inner->total;
    if (inner->counts[c] == 0) {
      RemoveChild(*inner, c);
    } else if (inner->children[c]->isLeaf && inner->counts[c] < kMaxItems / 4) {
      MergeSmallLeaf(*inner, c);
    }
  }

  // Removing child c also removes its separator; when the first child goes, the second one's
  // separator lands in the unused first slot.
  static void RemoveChild(Inner &inner, size_t c) {
    inner.children.erase(inner.children.begin() + c);
    inner.counts.erase(inner.counts.begin() + c);
    inner.keys.erase(inner.keys.begin() + c);
  }

  // A leaf that erasures left nearly empty joins a neighbour when both fit in one leaf, so that
  // a list thinned out entry by entry stays compact.
  static void MergeSmallLeaf(Inner &inner, size_t c) {
    size_t left = c, right = c + 1;
    if (right >= inner.children.size()) {
      if (c == 0) return;
      left = c - 1;
      right = c;
    }
    if (!inner.children[left]->isLeaf || !inner.children[right]->isLeaf) return;
    if (inner.counts[left] + inner.counts[right] > kMaxItems) return;
    Leaf *to = static_cast<Leaf *>(inner.children[left].get());
    Leaf *from = static_cast<Leaf *>(inner.children[right].get());
    for (T &value : from->items) to->items.push_back(std::move(value));
    inner.counts[left] += inner.counts[right];
    RemoveChild(inner, right);
  }

  template <class F>
  static void ForEachNode(Node *node, F &&f) {
    if (!node) return;
    if (node->isLeaf) {
      for (T &value : static_cast<Leaf *>(node)->items) f(value);
      return;
    }
    for (auto &child : static_cast<Inner *>(node)->children) ForEachNode(child.get(), f);
  }

  void Swap(CountedTree &other) noexcept {
    std::swap(root_, other.root_);
    ++version_;
    ++other.version_;
  }

  std::unique_ptr<Node> root_;
  uint64_t version_ = 1;
  mutable Cache cache_;
};

}  // namespace kelvanor::core
