#include "engine/input/playback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/util/numeric.hpp"
#include "engine/util/siphash.hpp"

namespace quorvexia::engine::input {

namespace {

// The nearest whole number when within 1e-9 of it, so that accumulated
// rounding does not leave a position just below a frame.
double snap(double p) {
  const double n = round_half_away(p);
  return std::fabs(p - n) < 1e-9 ? n : p;
}

// p brought into [0, n) by whole multiples of n (a remainder, so that a huge
// advance costs no more than a small one).
double wrap(double p, double n) {
  if (p >= 0.0 && p < n) return p;
  double r = std::fmod(p, n);
  if (r < 0.0) r += n;
  return r;
}

}  // namespace

void PlaybackState::draw_random(std::int64_t slot, std::size_t frames) {
  if (slot == random_slot_) return;
  random_slot_ = slot;
  random_frame_ = siphash13_i64(slot) % frames;
}

void PlaybackState::tick(std::size_t frames, float tick_rate) {
  if (paused_ || speed_ == 0.0f || locked_) return;
  double p;
  if (frame_rate_) {
    if (!(tick_rate > 0.0f)) return;
    p = static_cast<double>(direction_) * (static_cast<double>(*frame_rate_) * static_cast<double>(speed_) /
                                           static_cast<double>(tick_rate)) +
        position_;
    p = snap(p);
  } else {
    p = position_ + static_cast<double>(speed_ * direction_);
  }
  // A runaway speed must not leave the position unusable.
  if (!std::isfinite(p)) p = 0.0;

  const auto n = static_cast<double>(frames);
  if (frames <= 1) {
    if (mode_ == Mode::PlayOnceClear || mode_ == Mode::PlayOnceHold) {
      if (p >= 1.0 || p < 0.0) finished_ = true;
    } else {
      finished_ = false;
    }
    position_ = 0.0;
    random_frame_ = 0;
    random_slot_ = 0;
    return;
  }

  switch (mode_) {
    case Mode::Loop:
      if (p >= n || p < 0.0) {
        p = wrap(p, n);
        ++loop_count_;
      }
      break;
    case Mode::Bounce: {
      const double last = n - 1.0;
      const double period = 2.0 * last;
      const auto above = [&](double v) { return frame_rate_ ? v > last : v >= n; };
      // Reflections at the two ends, the direction flipping at each. Two
      // reflections in a row (top, then bottom) move by one whole period, so
      // whole periods are taken off at once without changing the direction.
      while (above(p) || p < 0.0) {
        if (p < 0.0) {
          p = -p;
        } else {
          if (p > period) {
            const double r = std::fmod(p, period);
            p = r == 0.0 ? period : r;
          }
          p = period - p;
        }
        direction_ = -direction_;
      }
      break;
    }
    case Mode::Random:
      p = wrap(p, n);
      draw_random(saturating_cast<std::int64_t>(p), frames);
      break;
    case Mode::PlayOnceClear:
    case Mode::PlayOnceHold:
      if (p >= n || p < 0.0) {
        finished_ = true;
        p = std::clamp(p, 0.0, n - 1.0);
      }
      break;
  }
  position_ = p;
}

void PlaybackState::set_locked_position(std::size_t frames, double timecode_frames, double timecode_rate) {
  locked_ = true;
  if (frames == 0) {
    position_ = 0.0;
    finished_ = false;
    return;
  }
  double t;
  if (frame_rate_) {
    t = timecode_rate > 0.0 ? snap(static_cast<double>(*frame_rate_) * timecode_frames / timecode_rate *
                                   static_cast<double>(speed_))
                            : 0.0;
  } else {
    t = timecode_frames * static_cast<double>(speed_);
  }
  if (!std::isfinite(t)) t = 0.0;
  const auto n = static_cast<double>(frames);
  switch (mode_) {
    case Mode::Loop:
      position_ = wrap(t, n);
      break;
    case Mode::Bounce: {
      const double last = n - 1.0;
      if (last <= 0.0) {
        position_ = 0.0;
      } else {
        const double r = wrap(t, 2.0 * last);
        position_ = r > last ? 2.0 * last - r : r;
      }
      break;
    }
    case Mode::Random:
      position_ = wrap(t, n);
      draw_random(saturating_cast<std::int64_t>(std::floor(position_)), frames);
      break;
    case Mode::PlayOnceClear:
    case Mode::PlayOnceHold:
      finished_ = t < 0.0 || t >= n;
      position_ = std::clamp(t, 0.0, n - 1.0);
      return;
  }
  finished_ = false;
}

std::size_t PlaybackState::current_frame_index(std::size_t frames) const {
  if (frames == 0) return 0;
  if (mode_ == Mode::Random) return static_cast<std::size_t>(random_frame_ % frames);
  if (mode_ == Mode::Bounce && frame_rate_)
    return std::min(saturating_cast<std::size_t>(round_half_away(std::fabs(position_))), frames - 1);
  return saturating_cast<std::size_t>(std::fabs(position_)) % frames;
}

std::optional<std::size_t> PlaybackState::next_frame_to_show(std::size_t frames, float tick_rate) {
  if (frames == 0) return std::nullopt;
  if (finished_) {
    if (mode_ != Mode::PlayOnceHold) return std::nullopt;
    // A speed that is not a number counts as playing backwards.
    return speed_ >= 0.0f ? frames - 1 : 0;
  }
  tick(frames, tick_rate);
  return current_frame_index(frames);
}

void PlaybackState::set_mode(Mode mode) {
  if (mode == mode_) return;
  if (frame_rate_ && mode_ == Mode::Bounce) position_ = round_half_away(position_);
  mode_ = mode;
  direction_ = 1.0f;
  finished_ = false;
}

void PlaybackState::seek(std::size_t frame, std::size_t frames) {
  const std::size_t k = frames == 0 ? 0 : std::min(frame, frames - 1);
  position_ = static_cast<double>(k);
  random_frame_ = k;
  random_slot_ = static_cast<std::int64_t>(k);
  finished_ = false;
}

void PlaybackState::rewind() {
  position_ = 0.0;
  direction_ = 1.0f;
  finished_ = false;
  random_frame_ = 0;
  random_slot_ = 0;
}

}  // namespace quorvexia::engine::input
