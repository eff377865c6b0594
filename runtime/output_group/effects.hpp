// What a group's effect chain runs with: the laser it is evaluated for, and
// the enable overrides that cues and timeline automation gather each tick.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/clip_handler/eval_sources.hpp"

namespace quorvexia::runtime::output_group {

// (group id, effect id) to enabled, overriding the effect's own flag.
using EnableOverrides = std::map<std::pair<std::uint32_t, std::string>, bool>;

// The laser a chain is evaluated for: its place among the group's lasers and
// that place as a fraction from 0 (first) to 1 (last).
using LaserContext = engine::clip_handler::LaserContext;

}  // namespace quorvexia::runtime::output_group
