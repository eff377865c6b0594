// What a group's effect chain runs with: the laser it is evaluated for, and
// the enable and control overrides that cues and timeline automation gather
// each tick.
#pragma once

#include "engine/clip_handler/eval_sources.hpp"
#include "runtime/output_group/overrides.hpp"

namespace quorvexia::runtime::output_group {

// The laser a chain is evaluated for: its place among the group's lasers and
// that place as a fraction from 0 (first) to 1 (last).
using LaserContext = engine::clip_handler::LaserContext;

}  // namespace quorvexia::runtime::output_group
