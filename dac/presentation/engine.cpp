#include "dac/presentation/engine.hpp"

#include <algorithm>
#include <chrono>

#include "engine/util/log.hpp"

namespace quorvexia::dac {

namespace {

const engine::log::Logger& engine_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::engine");
  return l;
}

// At most one oversize warning per second and thread, so a stream of
// oversized frames does not flood the log; the first always goes out.
void warn_oversized_frame(std::size_t length, std::uint64_t capacity) {
  thread_local std::optional<std::chrono::steady_clock::time_point> last_warn;
  const auto now = std::chrono::steady_clock::now();
  if (last_warn && now - *last_warn < std::chrono::seconds(1)) return;
  last_warn = now;
  engine_logger().warn("authored frame has {} points, exceeding hardware frame_capacity {}; truncating tail",
                       length, capacity);
}

void copy_points(const std::vector<LaserPoint>& from, std::size_t start, std::size_t count,
                 std::span<LaserPoint> out, std::size_t at) {
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(start), count,
              out.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

PresentationEngine::PresentationEngine(std::optional<std::uint64_t> frame_capacity,
                                       TransitionFn transition_fn, LaserPoint idle_point)
    : frame_capacity_(frame_capacity), transition_fn_(std::move(transition_fn)), idle_point_(idle_point) {}

void PresentationEngine::submit(SharedLaserPoints frame) {
  if (!frame) return;
  if (!current_) {
    current_ = std::move(frame);
    new_frame_ = true;
    cursor_ = 0;
    return;
  }
  pending_ = std::move(frame);
}

std::optional<std::vector<LaserPoint>> PresentationEngine::transition_between(const LaserPoints& from,
                                                                              const LaserPoints& to,
                                                                              std::uint32_t pps) const {
  if (from.empty() || to.empty() || !transition_fn_) return std::vector<LaserPoint>{};
  return transition_fn_(from.back(), to.front(), pps);
}

void PresentationEngine::promote_pending(std::uint32_t pps) {
  SharedLaserPoints next = std::move(pending_);
  pending_.reset();
  auto t = current_ ? transition_between(*current_, *next, pps) : std::optional(std::vector<LaserPoint>{});
  current_ = std::move(next);
  points_.assign(current_->begin(), current_->end());
  new_frame_ = false;
  if (!t) {
    // No path between the two points: the new frame's first point is the
    // old frame's last, so it is not shown twice.
    cursor_ = points_.size() >= 2 ? 1 : 0;
    return;
  }
  transition_ = std::move(*t);
  loop_transition_ = false;
  cursor_ = 0;
  transition_cursor_ = 0;
}

void PresentationEngine::fill_stream(std::span<LaserPoint> out, std::uint32_t pps) {
  const std::size_t d = out.size();
  if (new_frame_) {
    points_.clear();
    new_frame_ = false;
    if (current_) points_.assign(current_->begin(), current_->end());
  }
  // An empty frame would otherwise hold the stream on the idle point for
  // good: the next frame waits for a boundary that never comes.
  if (current_ && points_.empty() && pending_) promote_pending(pps);
  if (!current_ || points_.empty()) {
    std::fill(out.begin(), out.end(), idle_point_);
    return;
  }
  std::size_t k = 0;
  auto idle_rest = [&] { std::fill(out.begin() + static_cast<std::ptrdiff_t>(k), out.end(), idle_point_); };
  while (k < d) {
    if (transition_cursor_ < transition_.size()) {
      if (loop_transition_ && transition_cursor_ == 0 && pending_) {
        // The loop back has not started yet: drop it and show the new frame.
        transition_.clear();
        loop_transition_ = false;
        promote_pending(pps);
        if (points_.empty()) return idle_rest();
        continue;
      }
      const std::size_t n = std::min(d - k, transition_.size() - transition_cursor_);
      copy_points(transition_, transition_cursor_, n, out, k);
      transition_cursor_ += n;
      k += n;
      continue;
    }
    const std::size_t n = std::min(d - k, points_.size() - cursor_);
    copy_points(points_, cursor_, n, out, k);
    cursor_ += n;
    k += n;
    if (cursor_ < points_.size()) continue;
    // The frame boundary, handled at once even when the chunk is full.
    if (pending_) {
      promote_pending(pps);
      if (points_.empty()) return idle_rest();
      continue;
    }
    auto t = transition_fn_ ? transition_fn_(points_.back(), points_.front(), pps) : std::nullopt;
    if (!t) {
      cursor_ = points_.size() >= 2 ? 1 : 0;
    } else {
      transition_ = std::move(*t);
      transition_cursor_ = 0;
      loop_transition_ = true;
      cursor_ = 0;
    }
  }
}

std::span<const LaserPoint> PresentationEngine::compose_frame(std::uint32_t pps) {
  if (pending_) {
    SharedLaserPoints next = std::move(pending_);
    pending_.reset();
    auto t = current_ ? transition_between(*current_, *next, pps) : std::optional(std::vector<LaserPoint>{});
    points_.clear();
    if (!t) {
      transition_len_ = 0;
      points_.assign(next->begin() + (next->size() >= 2 ? 1 : 0), next->end());
    } else {
      transition_len_ = t->size();
      points_.assign(t->begin(), t->end());
      points_.insert(points_.end(), next->begin(), next->end());
    }
    if (points_.empty()) points_.push_back(idle_point_);
    clamp_to_capacity();
    has_output_ = true;
    composed_pps_ = pps;
    current_ = std::move(next);
    new_frame_ = true;
    return points_;
  }
  if (new_frame_ || !has_output_ || composed_pps_ != pps) {
    points_.clear();
    new_frame_ = false;
    transition_len_ = 0;
    has_output_ = true;
    composed_pps_ = pps;
    if (current_ && !current_->empty()) {
      auto t = transition_fn_ ? transition_fn_(current_->back(), current_->front(), pps) : std::nullopt;
      if (!t) {
        // The loop closes on the frame's first point.
        points_.assign(current_->begin(), current_->end() - (current_->size() >= 2 ? 1 : 0));
      } else {
        transition_len_ = t->size();
        points_.assign(t->begin(), t->end());
        points_.insert(points_.end(), current_->begin(), current_->end());
      }
      clamp_to_capacity();
    } else if (current_) {
      points_.push_back(idle_point_);
    }
  }
  return points_;
}

void PresentationEngine::clamp_to_capacity() {
  if (!frame_capacity_ || points_.size() <= *frame_capacity_) return;
  const std::size_t capacity = static_cast<std::size_t>(*frame_capacity_);
  const std::size_t excess = points_.size() - capacity;
  const std::size_t dropped = std::min(transition_len_, excess);
  points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(dropped));
  transition_len_ -= dropped;
  if (points_.size() > capacity) {
    warn_oversized_frame(points_.size(), capacity);
    points_.resize(capacity);
  }
}

void PresentationEngine::restart(SharedLaserPoints replay) {
  current_.reset();
  pending_.reset();
  points_.clear();
  transition_.clear();
  has_output_ = false;
  loop_transition_ = false;
  cursor_ = 0;
  transition_cursor_ = 0;
  transition_len_ = 0;
  new_frame_ = true;
  current_ = std::move(replay);
}

}  // namespace quorvexia::dac
