// Keyframe curves and the Envelope node: a curve played once per hit, then
// held at its final value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/clip/sequencer/sequencer_params.hpp"
#include "engine/graph/ops/point_values.hpp"

namespace quorvexia::engine::graph {

// The value of a periodic keyframe curve (period 1) at position x. Keyframes
// are in ascending phase; each keyframe's curve eases the segment ending
// there. No keyframes give 0.
float interpolate_keyframes(std::span<const clip::SequencerKeyframe> keyframes, float x);

// Where a keyframe lookup between the ends falls: a is the last keyframe at
// or before x (the last one when none, `a_wrapped`), b the first after x (the
// first one when none, `b_wrapped`), and the easing progress between them.
struct KeyframeSegment {
  std::size_t a = 0;
  std::size_t b = 0;
  bool a_wrapped = false;
  bool b_wrapped = false;
  bool degenerate = false;  // a = b, or a span of zero width: use a's value
  float eased = 0.0f;
};
// Needs at least two keyframes.
KeyframeSegment locate_keyframes(std::span<const clip::SequencerKeyframe> keyframes, float x);

enum class EnvelopeStage : std::uint8_t { Idle = 0, Running = 1, Finished = 2 };

// Running state of one Envelope node. Clock times are kept in 64 bits so
// that a short envelope keeps its resolution after days of running.
struct EnvelopeState {
  double start_time = 0.0;  // clock time at which the current run started
  // Time of the last trigger that started a run; none before the first, so a
  // trigger recorded at clock time 0 still fires.
  std::optional<double> last_trigger;
  float held = 0.0f;  // value held after the run finished
  EnvelopeStage stage = EnvelopeStage::Idle;
  bool gate_high = false;  // `hit` was at or above the threshold at the previous point
};

// The hit threshold: 0 when the hit comes from a bipolar sequencer, else 0.5.
constexpr float envelope_threshold(bool bipolar_hit_source) { return bipolar_hit_source ? 0.0f : 0.5f; }

// Takes a pending trigger when it is due (time_seconds >= its time): returns
// its time and clears it. A trigger in the future stays pending.
std::optional<double> take_due_trigger(std::optional<double>& pending, double time_seconds);

// Everything an Envelope node evaluation reads besides its state.
struct EnvelopeInputs {
  PointValues hit;       // at the point count
  PointValues duration;  // seconds, at the point count
};

// Evaluates an Envelope node for out.size() points, carrying the state from
// point to point. `trigger` is a pending trigger taken for this evaluation.
void eval_envelope(std::span<const clip::SequencerKeyframe> keyframes, const EnvelopeInputs& in,
                   float threshold, double time_seconds, float time_scale, std::optional<double> trigger,
                   EnvelopeState& state, std::span<float> out);

}  // namespace quorvexia::engine::graph
