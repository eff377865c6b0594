// Where a file source's playback stands, as the show's published state and
// output stage read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quorvexia::engine::input {

struct PlaybackInfo {
  std::optional<float> frame_rate;
  std::size_t current_frame = 0;
  std::size_t frame_count = 0;
  std::uint64_t loop_count = 0;
};

}  // namespace quorvexia::engine::input
