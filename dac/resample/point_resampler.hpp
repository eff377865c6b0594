// PointResampler: turns a stream of points at one rate (laser points per
// second) into samples at another (an audio sample rate) by uniform
// Catmull-Rom interpolation. Batches join into one curve; every sample is
// produced as soon as the points it needs have arrived, and the sample count
// depends only on the total number of points since the last reset, never on
// how they were split. Faster input is decimated, not filtered. The point
// type supplies its own `catmull` (see CatmullInterp). One owner thread; no
// allocation per sample once the history has grown to a batch.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace quorvexia::dac {

// The uniform Catmull-Rom curve (tension one half) through b (t = 0) towards
// c, with a and d as the neighbours; exactly b at t = 0.
inline float catmull_rom(float a, float b, float c, float d, float t) {
  const float k1 = 0.5f * (c - a);
  const float k2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
  const float k3 = 1.5f * (b - c) + 0.5f * (d - a);
  return ((k3 * t + k2) * t + k1) * t + b;
}

// A point type the resampler can interpolate: P::catmull(p0, p1, p2, p3, t)
// gives the point between p1 and p2 at t in [0, 1).
template <class P>
concept CatmullInterp = requires(const P& p, float t) {
  { P::catmull(p, p, p, p, t) } -> std::convertible_to<P>;
};

template <CatmullInterp P>
class PointResampler {
 public:
  std::uint32_t input_rate() const { return input_rate_; }
  std::uint32_t output_rate() const { return output_rate_; }
  // Points kept for the next samples.
  std::size_t history_size() const { return history_.size(); }

  void reset() {
    history_.clear();
    base_index_ = 0;
    points_in_ = 0;
    samples_out_ = 0;
  }

  // Stores the pair and starts a new curve when it differs from the stored
  // one. The owners pass an input rate of at least 1 and the device's
  // sample rate.
  void set_rates(std::uint32_t input_rate, std::uint32_t output_rate) {
    if (input_rate == 0 || output_rate == 0) {
      std::fputs("resampler rates must be nonzero\n", stderr);
      std::abort();
    }
    if (input_rate == input_rate_ && output_rate == output_rate_) return;
    input_rate_ = input_rate;
    output_rate_ = output_rate;
    reset();
  }

  // The samples that pushing `n` more points would emit.
  std::uint64_t samples_needed(std::uint64_t n) const {
    const std::uint64_t total = points_in_ + n;
    if (total == 0) return 0;
    return samples_through(total - 1) - samples_out_;
  }

  // Appends the points and calls `emit(sample)` for every sample that has
  // become computable, in order.
  template <class Emit>
  void push(std::span<const P> points, Emit&& emit) {
    if (points.empty()) return;
    history_.insert(history_.end(), points.begin(), points.end());
    points_in_ += points.size();
    const std::uint64_t last = points_in_ - 1;
    const std::uint64_t target = samples_through(last);
    while (samples_out_ < target) {
      const std::uint64_t position = samples_out_ * input_rate_;
      const std::uint64_t i = position / output_rate_;
      const float t = static_cast<float>(position % output_rate_) / static_cast<float>(output_rate_);
      auto at = [&](std::uint64_t index) -> const P& {
        return history_[static_cast<std::size_t>((index > last ? last : index) - base_index_)];
      };
      emit(P::catmull(at(i == 0 ? 0 : i - 1), at(i), at(i + 1), at(i + 2), t));
      ++samples_out_;
    }
    // Keep the point before the next sample's segment and all after it.
    std::uint64_t keep = samples_out_ * input_rate_ / output_rate_;
    if (keep > 0) --keep;
    if (keep > base_index_) {
      const std::uint64_t drop = std::min<std::uint64_t>(keep - base_index_, history_.size() - 1);
      history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
      base_index_ += drop;
    }
  }

 private:
  // Samples whose position does not lie beyond point `last`.
  std::uint64_t samples_through(std::uint64_t last) const { return last * output_rate_ / input_rate_ + 1; }

  std::uint32_t input_rate_ = 1;
  std::uint32_t output_rate_ = 1;
  // Oldest first; a vector trimmed from the front keeps its storage, so a
  // steady stream of batches allocates nothing.
  std::vector<P> history_;
  std::uint64_t base_index_ = 0;
  std::uint64_t points_in_ = 0;
  std::uint64_t samples_out_ = 0;
};

}  // namespace quorvexia::dac
