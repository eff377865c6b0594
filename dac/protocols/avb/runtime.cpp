#include "dac/protocols/avb/runtime.hpp"

#include <algorithm>
#include <variant>

#include "engine/util/numeric.hpp"

namespace quorvexia::dac::avb {

namespace {

inline float encode(float v, float*) { return v; }
inline std::int16_t encode(float v, std::int16_t*) { return encode_i16(v); }
inline std::int32_t encode(float v, std::int32_t*) { return encode_i32(v); }

template <class S>
void fill(RuntimeState& state, std::uint16_t channels, std::span<S> out) {
  const bool open = state.shutter_open.load(std::memory_order_relaxed);
  const std::size_t n = channels == 0 ? 0 : channels;
  float values[6];
  for (std::size_t at = 0; at < out.size(); at += n) {
    std::fill(std::begin(values), std::end(values), 0.0f);
    if (auto sample = state.queue.pop()) {
      state.last_x = sample->x;
      state.last_y = sample->y;
      if (open && channels >= 5) {
        const float scale = channels == 5 ? sample->intensity : 1.0f;
        values[2] = sample->r * scale;
        values[3] = sample->g * scale;
        values[4] = sample->b * scale;
        values[5] = sample->intensity;
      }
    }
    values[0] = -state.last_x;
    values[1] = -state.last_y;
    // A short last run gets the first samples of the layout.
    const std::size_t frame = std::min(n, out.size() - at);
    for (std::size_t c = 0; c < frame; ++c) {
      out[at + c] = encode(c < 6 && (c < 5 || channels >= 6) ? values[c] : 0.0f, static_cast<S*>(nullptr));
    }
  }
}

}  // namespace

std::int16_t encode_i16(float v) { return engine::saturating_cast<std::int16_t>(v * 32768.0f); }

std::int32_t encode_i32(float v) { return engine::saturating_cast<std::int32_t>(v * 2147483648.0f); }

void fill_output_frames(RuntimeState& state, std::uint16_t channels, audio::OutputBuffer buffer) {
  if (channels == 0) return;
  std::visit([&](auto span) { fill(state, channels, span); }, buffer);
}

}  // namespace quorvexia::dac::avb
