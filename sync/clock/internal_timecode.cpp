// The timecode transport's advance, skips, rate changes and external chase.
#include "sync/clock/internal_timecode.hpp"

#include <cmath>
#include <limits>

#include "sync/clock/timecode_position.hpp"

namespace quorvexia::sync {

namespace {
std::uint64_t saturating_u64(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}
std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }
}  // namespace

InternalTimecode::InternalTimecode(engine::FrameRate r, ::quorvexia::dac::Instant now)
    : rate(r), last_tick(now) {}

bool InternalTimecode::advancing() const {
  if (!playing()) return false;
  if (source == engine::TimecodeSource::Internal) return true;
  if (source == engine::TimecodeSource::Mtc && mtc_locked) return true;
  return signal_lost_at.has_value();
}

void InternalTimecode::tick_at(::quorvexia::dac::Instant now) {
  if (!advancing()) {
    last_tick = now;
    return;
  }
  const double elapsed = now > last_tick ? ::quorvexia::dac::to_seconds(now - last_tick) : 0.0;
  last_tick = now;
  const double x = elapsed * engine::exact_fps(rate) + subframe;
  const std::uint64_t n = saturating_u64(std::floor(x));
  subframe = x - static_cast<double>(n);
  const std::uint64_t p = n > std::numeric_limits<std::uint64_t>::max() - frames
                              ? std::numeric_limits<std::uint64_t>::max()
                              : frames + n;
  const std::uint64_t last = max_position(rate);
  const std::uint64_t end = end_frame.value_or(last);
  if (loop_range) {
    if (p < loop_range->second) {
      frames = p;
    } else {
      frames = loop_range->first;
      subframe = 0.0;
    }
    return;
  }
  if (p < end) {
    if (p < last) {
      frames = p;
    } else {
      frames = last;
      state = TransportState::Paused;
    }
  } else if (loop_enabled) {
    frames = 0;
    subframe = 0.0;
  } else {
    frames = end;
    state = TransportState::Paused;
  }
}

double InternalTimecode::precise_seconds() const {
  return (static_cast<double>(frames) + (advancing() ? subframe : 0.0)) / engine::exact_fps(rate);
}

void InternalTimecode::skip(std::int64_t delta) {
  std::uint64_t p;
  if (delta < 0) {
    const std::uint64_t back = static_cast<std::uint64_t>(-(delta + 1)) + 1;
    p = back > frames ? 0 : frames - back;
  } else {
    const auto fwd = static_cast<std::uint64_t>(delta);
    p = fwd > std::numeric_limits<std::uint64_t>::max() - frames ? std::numeric_limits<std::uint64_t>::max()
                                                                 : frames + fwd;
  }
  frames = std::min(p, max_position(rate));
}

void InternalTimecode::set_frame_rate(engine::FrameRate r) {
  const double seconds = static_cast<double>(frames) / engine::exact_fps(rate);
  rate = r;
  frames = std::min(saturating_u64(std::round(seconds * engine::exact_fps(r))), max_position(r));
}

void InternalTimecode::set_source(engine::TimecodeSource s) {
  if (s == source) return;
  source = s;
  reset_chase();
  mtc_locked = false;
}

void InternalTimecode::reset_chase() {
  signal_lost_at.reset();
  pending.reset();
  pending_count = 0;
}

void InternalTimecode::chase(TimecodePosition q) {
  if (signal_lost_at) {
    take(q);
    state = TransportState::Playing;
    pending.reset();
    signal_lost_at.reset();
    subframe = 0.0;
    return;
  }
  // Jumps are measured on frame counts alone.
  if (!pending) {
    if (playing() && distance(q.frames, frames) > kJumpFrames) {
      state = TransportState::Paused;
      pending = q;
      pending_count = 1;
    } else {
      take(q);
      state = TransportState::Playing;
    }
    return;
  }
  if (distance(q.frames, pending->frames) > kJumpFrames) {
    pending = q;
    pending_count = 1;
    return;
  }
  ++pending_count;
  pending = q;
  if (pending_count >= kConfirmations) {
    take(q);
    state = TransportState::Playing;
    pending.reset();
  }
}

void InternalTimecode::set_smpte_position(TimecodePosition position) {
  if (source == engine::TimecodeSource::Smpte) chase(position);
}

void InternalTimecode::set_mtc_position(TimecodePosition position, bool full_frame,
                                        ::quorvexia::dac::Instant now) {
  if (source != engine::TimecodeSource::Mtc) return;
  if (!full_frame) {
    chase(position);
    return;
  }
  take(position);
  pending.reset();
  signal_lost_at.reset();
  subframe = 0.0;
  last_tick = now;
}

void InternalTimecode::update_signal(bool locked, ::quorvexia::dac::Instant now, std::uint64_t freewheel_ms,
                                     bool keep_running) {
  if (locked) {
    signal_lost_at.reset();
    return;
  }
  if (!signal_lost_at) {
    if (!playing()) return;
    signal_lost_at = now;
  }
  if (keep_running) return;
  const auto lost_for = now > *signal_lost_at ? now - *signal_lost_at : ::quorvexia::dac::Duration{0};
  if (lost_for < std::chrono::milliseconds(freewheel_ms)) return;
  state = TransportState::Paused;
  signal_lost_at.reset();
  subframe = 0.0;
}

void InternalTimecode::update_smpte_signal(bool locked, ::quorvexia::dac::Instant now,
                                           std::uint64_t freewheel_ms, bool keep_running) {
  if (source == engine::TimecodeSource::Smpte) update_signal(locked, now, freewheel_ms, keep_running);
}

void InternalTimecode::update_mtc_signal(bool locked, ::quorvexia::dac::Instant now,
                                         std::uint64_t freewheel_ms, bool keep_running) {
  mtc_locked = locked;
  if (source == engine::TimecodeSource::Mtc) update_signal(locked, now, freewheel_ms, keep_running);
}

}  // namespace quorvexia::sync
