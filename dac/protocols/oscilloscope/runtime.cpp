#include "dac/protocols/oscilloscope/runtime.hpp"

#include <variant>

#include "engine/util/numeric.hpp"

namespace quorvexia::dac::oscilloscope {

namespace {

inline float scope_sample(float v, float*) { return v; }
inline std::int16_t scope_sample(float v, std::int16_t*) { return scope_i16(v); }
inline std::int32_t scope_sample(float v, std::int32_t*) {
  return engine::saturating_cast<std::int32_t>(v * 2147483647.0f);
}

template <class S>
void fill_scope(RuntimeState& state, std::span<S> out) {
  const float glide = std::min(1.0f, 1000.0f / (static_cast<float>(state.sample_rate()) * 3.0f));
  for (std::size_t at = 0; at < out.size(); at += 2) {
    const bool muted = state.muted.load(std::memory_order_relaxed);
    const auto popped = state.queue.pop();  // also while muted: the queue keeps draining
    if (muted) {
      state.last.x += glide * (0.0f - state.last.x);
      state.last.y += glide * (0.0f - state.last.y);
    } else if (popped) {
      state.last = *popped;
    }
    out[at] = scope_sample(state.last.x, static_cast<S*>(nullptr));
    if (at + 1 < out.size()) out[at + 1] = scope_sample(state.last.y, static_cast<S*>(nullptr));
  }
}

}  // namespace

std::int16_t scope_i16(float v) { return engine::saturating_cast<std::int16_t>(v * 32767.0f); }

void fill_scope_frames(RuntimeState& state, audio::OutputBuffer buffer) {
  std::visit([&](auto span) { fill_scope(state, span); }, buffer);
}

}  // namespace quorvexia::dac::oscilloscope
