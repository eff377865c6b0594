// The Remap node: a value reshaped through a drawn transfer curve.
#pragma once

#include <span>

#include "engine/clip/sequencer/sequencer_params.hpp"

namespace quorvexia::engine::graph {

// Looks x up on the curve (positions are keyframe phases, results their
// values), holding the end values outside the curve. Bipolar maps x from
// -1..1 to 0..1 first and the result back. No keyframes return x.
float remap(std::span<const clip::SequencerKeyframe> curve, bool bipolar, float x);

}  // namespace quorvexia::engine::graph
