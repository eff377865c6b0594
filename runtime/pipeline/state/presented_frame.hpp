// PresentedFrame: what the frame last handed to a laser's DAC amounts to,
// as the show thread measured it when handing it over.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace quorvexia::runtime {

struct PresentedFrame {
  std::uint64_t points = 0;            // as authored: no padding, no closing transition
  std::uint64_t points_presented = 0;  // drawn per pass, the way back to the first point counted
  std::uint64_t truncated_paths = 0;   // paths cut off at the point budget
  std::uint32_t pps = 0;               // the frame's own point rate
  std::optional<float> optical_fps;    // passes per second
  friend bool operator==(const PresentedFrame&, const PresentedFrame&) = default;
};

// By laser id.
using PresentedFrames = std::unordered_map<std::uint32_t, PresentedFrame>;

}  // namespace quorvexia::runtime
