// LaserFrame: the finished points of one frame for one laser, with the rate
// at which they are played. The point list is shared between the frame
// cache, the output actions and a DAC session, and never changed while
// shared: padding copies it first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/laser/laser_point.hpp"

namespace quorvexia::engine::laser {

// Frames shorter than this are padded before they reach a DAC.
inline constexpr std::uint64_t kMinFramePoints = 100;

struct LaserFrame {
  // Points before padding; none when the frame was never padded.
  std::optional<std::uint64_t> unpadded_len;
  // None in a default frame (make fills it): constructing a frame allocates
  // nothing that make would throw away.
  std::shared_ptr<LaserPoints> points;
  // Paths whose traversal stopped at the point budget.
  std::uint64_t truncated_paths = 0;
  std::uint32_t pps = 0;

  static LaserFrame make(std::uint32_t pps, LaserPoints points);

  // The point list as a DAC session takes it: a default frame's is the one
  // shared empty list.
  SharedLaserPoints shared_points() const;
  std::size_t size() const { return points ? points->size() : 0; }

  // Appends blanked copies of the last position until the frame has n
  // points; an empty frame or one of at least n points is left as it is.
  // A point list shared with another holder is copied first.
  void pad_to_size(std::uint64_t n);
  void pad_to_min_points() { pad_to_size(kMinFramePoints); }
};

using SharedLaserFrame = std::shared_ptr<const LaserFrame>;

}  // namespace quorvexia::engine::laser
