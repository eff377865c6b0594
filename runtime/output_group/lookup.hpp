// A copy of a map's value for a key, or none: how the manager's per-group
// tables are read.
#pragma once

#include <optional>

namespace quorvexia::runtime::output_group {

template <class Map, class Key>
std::optional<typename Map::mapped_type> lookup(const Map& map, const Key& key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace quorvexia::runtime::output_group
