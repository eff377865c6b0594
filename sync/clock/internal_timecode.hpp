// InternalTimecode: the show's timecode transport — position and frame rate,
// play state, end of the timeline, clip-loop region and the chase of an
// external timecode source (LTC or MTC) with jump confirmation and
// freewheeling when the signal drops.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "dac/time/clock.hpp"
#include "engine/show/timecode.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::sync {

enum class TransportState : std::uint8_t { Stopped = 0, Playing = 1, Paused = 2 };

class InternalTimecode {
 public:
  static constexpr std::uint64_t kJumpFrames = 30;
  static constexpr std::uint8_t kConfirmations = 3;

  InternalTimecode() = default;
  InternalTimecode(engine::FrameRate rate, ::quorvexia::dac::Instant now);

  std::uint64_t frames = 0;
  engine::FrameRate rate = engine::FrameRate::Fps30NonDrop;
  double subframe = 0.0;
  TransportState state = TransportState::Stopped;
  engine::TimecodeSource source = engine::TimecodeSource::Internal;
  ::quorvexia::dac::Instant last_tick{};
  std::optional<std::uint64_t> end_frame;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> loop_range;  // [start, end)
  bool loop_enabled = false;
  std::optional<TimecodePosition> pending;
  std::uint8_t pending_count = 0;
  std::optional<::quorvexia::dac::Instant> signal_lost_at;
  bool mtc_locked = false;

  TimecodePosition position() const { return {frames, rate}; }
  bool playing() const { return state == TransportState::Playing; }
  bool advancing() const;
  void tick_at(::quorvexia::dac::Instant now);
  double precise_seconds() const;
  void skip(std::int64_t delta);
  void set_frame_rate(engine::FrameRate r);
  // Switches the source; a different one forgets the chase state.
  void set_source(engine::TimecodeSource s);
  // Forgets the last external signal: no pending jump, no freewheel.
  void reset_chase();

  // External positions come with their own rate, which the clock takes on
  // with them: a source at another rate keeps its time.
  void set_smpte_position(TimecodePosition position);
  void set_mtc_position(TimecodePosition position, bool full_frame, ::quorvexia::dac::Instant now);
  void update_smpte_signal(bool locked, ::quorvexia::dac::Instant now, std::uint64_t freewheel_ms,
                           bool keep_running);
  void update_mtc_signal(bool locked, ::quorvexia::dac::Instant now, std::uint64_t freewheel_ms,
                         bool keep_running);

 private:
  void chase(TimecodePosition q);
  void take(TimecodePosition q) {
    frames = q.frames;
    rate = q.frame_rate;
  }
  void update_signal(bool locked, ::quorvexia::dac::Instant now, std::uint64_t freewheel_ms,
                     bool keep_running);
};

}  // namespace quorvexia::sync
