#include "engine/graph/ops/envelope.hpp"

#include <algorithm>
#include <cmath>

#include "engine/frame/color.hpp"

namespace quorvexia::engine::graph {

using clip::SequencerKeyframe;

KeyframeSegment locate_keyframes(std::span<const SequencerKeyframe> k, float x) {
  const std::size_t n = k.size();
  KeyframeSegment seg;
  // Last keyframe at or before x, first one after x (the list is sorted).
  std::size_t after = 0;
  while (after < n && k[after].phase <= x) ++after;
  if (after == 0) {
    seg.a = n - 1;
    seg.a_wrapped = true;
  } else {
    seg.a = after - 1;
  }
  // NaN compares false everywhere: no keyframe is before or after it.
  std::size_t b = 0;
  while (b < n && !(x < k[b].phase)) ++b;
  if (b == n) {
    seg.b = 0;
    seg.b_wrapped = true;
  } else {
    seg.b = b;
  }
  if (seg.a == seg.b) {
    seg.degenerate = true;
    return seg;
  }
  const float span = seg.b != 0 ? k[seg.b].phase - k[seg.a].phase : 1.0f - k[seg.a].phase + k[0].phase;
  if (!(span > 0.0f)) {
    seg.degenerate = true;
    return seg;
  }
  float d = std::fmod(x - k[seg.a].phase, 1.0f);
  if (d < 0.0f) d += 1.0f;
  const float u = std::clamp(d / span, 0.0f, 1.0f);
  seg.eased = apply_easing(k[seg.b].curve, u);
  return seg;
}

float interpolate_keyframes(std::span<const SequencerKeyframe> k, float x) {
  if (k.empty()) return 0.0f;
  if (k.size() == 1) return k[0].value;
  const KeyframeSegment seg = locate_keyframes(k, x);
  const float va = k[seg.a].value;
  if (seg.degenerate) return va;
  return va + (k[seg.b].value - va) * seg.eased;
}

std::optional<double> take_due_trigger(std::optional<double>& pending, double time_seconds) {
  if (pending && time_seconds >= *pending) {
    const double t = *pending;
    pending.reset();
    return t;
  }
  return std::nullopt;
}

void eval_envelope(std::span<const SequencerKeyframe> keyframes, const EnvelopeInputs& in, float threshold,
                   double now, float rate, std::optional<double> trigger, EnvelopeState& st,
                   std::span<float> out) {
  const float last_value = keyframes.empty() ? 0.0f : keyframes.back().value;
  const float last_phase = keyframes.empty() ? 0.0f : keyframes.back().phase;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (trigger && now >= *trigger && (!st.last_trigger || *trigger > *st.last_trigger)) {
      st.stage = EnvelopeStage::Running;
      st.start_time = now;
      st.last_trigger = *trigger;
    }
    const bool high = in.hit.at(i) >= threshold;
    if (high && !st.gate_high) {
      st.stage = EnvelopeStage::Running;
      st.gate_high = true;
      st.start_time = now;
      st.last_trigger = now;
    } else {
      st.gate_high = high;
      if (st.stage == EnvelopeStage::Idle) {
        out[i] = 0.0f;
        continue;
      }
      if (st.stage == EnvelopeStage::Finished) {
        out[i] = st.held;
        continue;
      }
    }
    const float duration = in.duration.at(i);
    const float d = duration > 0.0f ? duration : 0.0f;
    if (d > 0.0f) {
      const float elapsed = static_cast<float>(now - st.start_time) * rate;
      const float p = std::max(elapsed, 0.0f) / d;
      if (p < 1.0f) {
        out[i] = (!keyframes.empty() && p >= last_phase) ? last_value : interpolate_keyframes(keyframes, p);
        continue;
      }
    }
    st.stage = EnvelopeStage::Finished;
    st.held = last_value;
    out[i] = st.held;
  }
}

}  // namespace quorvexia::engine::graph
