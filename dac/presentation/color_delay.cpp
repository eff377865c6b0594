#include "dac/presentation/color_delay.hpp"

#include <algorithm>
#include <limits>

namespace quorvexia::dac {

namespace {

using Colour = ColorDelayLine::Colour;

Colour colour_of(const engine::LaserPoint& p) { return Colour{p.r, p.g, p.b, p.intensity}; }

void paint(engine::LaserPoint& p, const Colour& c) {
  p.r = c.r;
  p.g = c.g;
  p.b = c.b;
  p.intensity = c.intensity;
}

}  // namespace

std::uint64_t delay_points(std::int64_t delay_ns, std::uint32_t pps) {
  if (delay_ns <= 0 || pps == 0) return 0;
  const unsigned __int128 product = static_cast<unsigned __int128>(delay_ns) * pps;
  const unsigned __int128 points = (product + 999'999'999u) / 1'000'000'000u;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  return points > max ? max : static_cast<std::uint64_t>(points);
}

void ColorDelayLine::resize(std::size_t delay) {
  if (delay == delay_) return;
  if (delay == 0) {
    queue_.clear();
  } else if (delay > delay_) {
    queue_.insert(queue_.begin(), delay - delay_, Colour{});
  } else {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(delay_ - delay));
  }
  delay_ = delay;
}

void ColorDelayLine::apply(std::span<engine::LaserPoint> points) {
  const std::size_t d = delay_;
  const std::size_t len = points.size();
  if (d == 0) return;
  const std::size_t kept = std::min(len, d);
  scratch_.clear();
  for (std::size_t i = len - kept; i < len; ++i) scratch_.push_back(colour_of(points[i]));
  for (std::size_t i = len; i-- > d;) paint(points[i], colour_of(points[i - d]));
  for (std::size_t i = 0; i < kept; ++i) paint(points[i], queue_[i]);
  if (len < d) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(len));
    queue_.insert(queue_.end(), scratch_.begin(), scratch_.end());
  } else {
    queue_.swap(scratch_);
  }
}

void ColorDelayLine::blacken() { std::fill(queue_.begin(), queue_.end(), Colour{}); }

}  // namespace quorvexia::dac
