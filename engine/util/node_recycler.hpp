#pragma once

// Node-based containers (std::map, std::set, std::unordered_map, ...) that
// the show thread refills on every tick: emptying one parks its nodes here
// instead of freeing them, and later inserts take a parked node before
// asking the heap. A steady refill with no more entries than before then
// allocates nothing, and the entries land in the same order as fresh
// inserts would. Owner thread only.

#include <iterator>
#include <utility>
#include <vector>

namespace quorvexia::engine {

template <class Container>
class NodeRecycler {
 public:
  using Node = typename Container::node_type;

  NodeRecycler() = default;
  // Parked nodes belong to their container's owner: a copy starts empty.
  NodeRecycler(const NodeRecycler&) {}
  NodeRecycler& operator=(const NodeRecycler&) { return *this; }
  NodeRecycler(NodeRecycler&&) noexcept = default;
  NodeRecycler& operator=(NodeRecycler&&) noexcept = default;

  // Empties `c`, parking its nodes. Mapped values are reset so that a
  // parked node holds no shared object alive; keys keep their storage.
  void clear(Container& c) {
    while (!c.empty()) park(c.extract(c.begin()));
  }

  // Removes the entry at `it` as erase does, parking its node; returns the
  // next entry.
  typename Container::iterator erase(Container& c, typename Container::iterator it) {
    auto next = std::next(it);
    park(c.extract(it));
    return next;
  }

  // A map's entry for `key` and whether it is new: a new one is made from a
  // parked node when there is one, its value default-made (as try_emplace).
  template <class Key, class Map = Container>
  std::pair<typename Map::mapped_type&, bool> entry(Container& c, const Key& key) {
    if (auto it = c.find(key); it != c.end()) return {it->second, false};
    if (spare_.empty()) return {c.try_emplace(key).first->second, true};
    Node node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = key;
    return {c.insert(std::move(node)).position->second, true};
  }

  // Sets `key` to `value` in a map (as insert_or_assign).
  template <class Key, class Value>
  void assign(Container& c, const Key& key, Value&& value) {
    entry(c, key).first = std::forward<Value>(value);
  }

  // Inserts `value` into a set unless it is there.
  template <class Value>
  void insert(Container& c, const Value& value) {
    if (c.find(value) != c.end()) return;
    if (spare_.empty()) {
      c.insert(value);
      return;
    }
    Node node = std::move(spare_.back());
    spare_.pop_back();
    node.value() = value;
    c.insert(std::move(node));
  }

  // Parked nodes.
  std::size_t spare() const { return spare_.size(); }

 private:
  void park(Node node) {
    if constexpr (requires { typename Container::mapped_type; })
      node.mapped() = typename Container::mapped_type{};
    spare_.push_back(std::move(node));
  }

  std::vector<Node> spare_;
};

}  // namespace quorvexia::engine
