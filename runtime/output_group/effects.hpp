// What a group's effect chain runs with: the laser it is evaluated for, and
// the enable and control overrides that cues and timeline automation gather
// each tick.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "engine/clip_handler/eval_sources.hpp"
#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::runtime::output_group {

// (group id, effect id) to enabled, overriding the effect's own flag.
using EnableOverrides = std::map<std::pair<std::uint32_t, std::string>, bool>;

// (group id, effect id, control key) to the value a cue or automation lane
// gives that control this tick.
using ScalarOverrides = std::map<std::tuple<std::uint32_t, std::string, std::string>, float>;
using ColorOverrides =
    std::map<std::tuple<std::uint32_t, std::string, std::string>, engine::graph::ColorTriple>;

// The laser a chain is evaluated for: its place among the group's lasers and
// that place as a fraction from 0 (first) to 1 (last).
using LaserContext = engine::clip_handler::LaserContext;

}  // namespace quorvexia::runtime::output_group
