// The enable and control overrides that cues and timeline automation gather
// each tick for the groups' effect chains; light, for the records that hold
// them without running a chain.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::runtime::output_group {

// (group id, effect id) to enabled, overriding the effect's own flag.
using EnableOverrides = std::map<std::pair<std::uint32_t, std::string>, bool>;

// (group id, effect id, control key) to the value a cue or automation lane
// gives that control this tick.
using ScalarOverrides = std::map<std::tuple<std::uint32_t, std::string, std::string>, float>;
using ColorOverrides =
    std::map<std::tuple<std::uint32_t, std::string, std::string>, engine::graph::ColorTriple>;

}  // namespace quorvexia::runtime::output_group
