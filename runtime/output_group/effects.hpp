// What a group's effect chain runs with: the laser it is evaluated for, and
// the enable overrides that cues and timeline automation gather each tick.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace quorvexia::runtime::output_group {

// (group id, effect id) to enabled, overriding the effect's own flag.
using EnableOverrides = std::map<std::pair<std::uint32_t, std::string>, bool>;

// The laser a chain is evaluated for: its place among the group's lasers and
// that place as a fraction from 0 (first) to 1 (last).
struct LaserContext {
  std::uint32_t index = 0;
  std::uint32_t count = 1;
  float position = 0.0f;

  // One evaluation for the whole group.
  static LaserContext whole_group() { return LaserContext{}; }
  // The laser at `index` of `count`.
  static LaserContext member(std::uint32_t index, std::uint32_t count);
  friend bool operator==(const LaserContext&, const LaserContext&) = default;
};

}  // namespace quorvexia::runtime::output_group
