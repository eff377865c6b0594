#include "engine/graph/ops/sequencer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graph/ops/envelope.hpp"
#include "engine/graph/ops/random.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

// cycle + delta without overflow at the ends of the range.
inline std::int64_t shift_cycle(std::int64_t cycle, int delta) {
  if (delta > 0 && cycle == INT64_MAX) return cycle;
  if (delta < 0 && cycle == INT64_MIN) return cycle;
  return cycle + delta;
}

}  // namespace

float keyframe_value(const clip::SequencerParams& params, std::size_t j, std::uint64_t stable_id,
                     std::int64_t cycle) {
  const clip::SequencerKeyframe& k = params.keyframes[j];
  if (!k.random) return k.value;
  std::uint32_t index = static_cast<std::uint32_t>(j);
  std::int64_t c = cycle;
  if (k.phase >= 1.0f) {
    index = 0;
    c = shift_cycle(cycle, 1);
  }
  const std::uint32_t series = hash32(params.seed ^ stable_id_key(stable_id));
  const auto cu = static_cast<std::uint64_t>(c);
  const std::uint32_t pass =
      hash32(static_cast<std::uint32_t>(cu >> 32) ^ hash32(static_cast<std::uint32_t>(cu) ^ series));
  const float r = hash_unit(hash32(index ^ pass));
  return k.random->min + (k.random->max - k.random->min) * r;
}

float sample_sequencer(const clip::SequencerParams& params, std::uint64_t stable_id, double beat_position) {
  const std::size_t n = params.keyframes.size();
  if (n == 0) return 0.0f;
  const clip::SequencePosition at =
      clip::sequence_position(params.rate_sync_rate, beat_position, params.beats);
  const std::int64_t cycle = at.pass;
  const float f = static_cast<float>(at.position);
  if (n == 1) return keyframe_value(params, 0, stable_id, cycle);

  const KeyframeSegment seg = locate_keyframes(params.keyframes, f);
  if (seg.a == seg.b) return keyframe_value(params, seg.b, stable_id, cycle);
  const float va = keyframe_value(params, seg.a, stable_id, seg.a_wrapped ? shift_cycle(cycle, -1) : cycle);
  if (seg.degenerate) return va;
  const float vb = keyframe_value(params, seg.b, stable_id, seg.b_wrapped ? shift_cycle(cycle, 1) : cycle);
  return va + (vb - va) * seg.eased;
}

}  // namespace quorvexia::engine::graph
