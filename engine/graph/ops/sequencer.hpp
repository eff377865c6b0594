// The Sequencer node's sampling: a looping keyframe curve locked to the
// beat, whose random keyframes draw a new value on every pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/clip/sequencer/sequencer_params.hpp"

namespace quorvexia::engine::graph {

// The curve's value at a beat position. A pure function of its arguments.
float sample_sequencer(const clip::SequencerParams& params, std::uint64_t stable_id, double beat_position);

// Keyframe j's value in pass `cycle`: its value, or for a random keyframe a
// repeatable draw between its min and max (a keyframe at phase 1 or later
// uses the draw of the first keyframe of the next pass).
float keyframe_value(const clip::SequencerParams& params, std::size_t index, std::uint64_t stable_id,
                     std::int64_t cycle);

// The polarity applied by the node: bipolar maps 0..1 to -1..1.
constexpr float sequencer_output(float value, bool bipolar) { return bipolar ? value * 2.0f - 1.0f : value; }

}  // namespace quorvexia::engine::graph
