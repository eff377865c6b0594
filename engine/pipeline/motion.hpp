// Motion safety: each batch of points on its way to a DAC is slew limited
// (no axis moves more than 2 / N units per sample) and smoothed with a short
// binomial filter whose colour is delayed together with the position.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/laser/laser_point.hpp"

namespace quorvexia::engine::pipeline {

// The slew limit N of every stream, shared with the code that starts them:
// a full-width swing takes at least N samples.
class SharedMotionLimits {
 public:
  explicit SharedMotionLimits(std::uint32_t samples_per_swing = 0) : n_(samples_per_swing) {}
  std::uint32_t get() const { return n_.load(std::memory_order_relaxed); }
  void set(std::uint32_t samples_per_swing) { n_.store(samples_per_swing, std::memory_order_relaxed); }

 private:
  std::atomic<std::uint32_t> n_;
};

// What the motion pass carries from one batch of a stream to the next: the
// last slew-limited position. The safety filter also keeps its batch count
// and whether the previous batch ended dark here.
struct MotionCarry {
  bool has_last = false;
  float last_x = 0.0f;
  float last_y = 0.0f;
  std::uint64_t chunk_count = 0;
  bool ended_dark = true;
};

// History of the smoother: 5 taps (four entries) with the long switch, else
// 3 taps (two entries).
struct SmootherState {
  std::array<LaserPoint, 4> history{};
  std::uint64_t ring_position = 0;
  std::uint64_t filled = 0;
  std::uint64_t processed = 0;
  bool long_smoother = false;

  std::size_t taps_used() const { return long_smoother ? 4 : 2; }
  // Ring position 0; with a seed every used entry holds it (filled), without
  // one the history counts as empty and the next batch refills it.
  void reset(std::optional<LaserPoint> seed = std::nullopt);
};

struct MotionResult {
  std::uint64_t limited = 0;  // points moved by the slew limit
  bool violated = false;
};

MotionResult apply_motion_safety_pipeline(std::span<LaserPoint> points, MotionCarry& carry,
                                          std::uint32_t samples_per_swing, SmootherState& smoother);

}  // namespace quorvexia::engine::pipeline
