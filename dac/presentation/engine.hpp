// PresentationEngine: decides which points a DAC shows next. It holds the
// frame being shown, at most one frame waiting for the next frame boundary
// (the newest wins) and the blank transition between frames; a frame is
// never cut in the middle. Stream mode yields points for FIFO devices,
// looping the current frame; frame mode composes whole frames for
// frame-swap devices, cut to the device's capacity. Scheduler thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dac/presentation/transition.hpp"

namespace quorvexia::dac {

using engine::LaserPoints;
using engine::SharedLaserPoints;

class PresentationEngine {
 public:
  PresentationEngine(std::optional<std::uint64_t> frame_capacity, TransitionFn transition_fn,
                     LaserPoint idle_point);

  // With no current frame the frame becomes current and plays from its
  // first point; otherwise it waits for the next boundary, replacing an
  // unshown pending frame.
  void submit(SharedLaserPoints frame);

  // Stream mode: fills `out` with the next points of the stream.
  void fill_stream(std::span<LaserPoint> out, std::uint32_t pps);

  // Frame mode: the frame to show now (empty without a current frame).
  std::span<const LaserPoint> compose_frame(std::uint32_t pps);

  // Forgets frames, transitions and cursors; `replay` (when given) becomes
  // the current frame again, from its first point.
  void restart(SharedLaserPoints replay);

  bool has_current() const { return current_ != nullptr; }
  void set_frame_capacity(std::optional<std::uint64_t> capacity) { frame_capacity_ = capacity; }
  const LaserPoint& idle_point() const { return idle_point_; }

 private:
  void promote_pending(std::uint32_t pps);
  void clamp_to_capacity();
  std::optional<std::vector<LaserPoint>> transition_between(const LaserPoints& from, const LaserPoints& to,
                                                            std::uint32_t pps) const;

  std::optional<std::uint64_t> frame_capacity_;
  std::vector<LaserPoint> points_;
  std::vector<LaserPoint> transition_;
  bool has_output_ = false;
  std::uint32_t composed_pps_ = 0;
  TransitionFn transition_fn_;
  SharedLaserPoints current_;
  SharedLaserPoints pending_;
  std::size_t cursor_ = 0;
  std::size_t transition_cursor_ = 0;
  std::size_t transition_len_ = 0;
  LaserPoint idle_point_;
  bool new_frame_ = false;
  bool loop_transition_ = false;
};

}  // namespace quorvexia::dac
