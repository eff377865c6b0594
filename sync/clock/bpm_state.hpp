// BpmState: the show's free-running tempo clock. It counts beats from an
// anchor instant at the current tempo, and takes tap tempo, downbeat resyncs
// and tempo changes without a jump in the beat count. Time comes from the
// clock handed in, so tests drive it by hand.
#pragma once

#include <cstdint>
#include <deque>

#include "dac/time/clock.hpp"

namespace quorvexia::sync {

inline constexpr float kMinBpm = 20.0f;
inline constexpr float kMaxBpm = 300.0f;

float clamp_bpm(float bpm);

class BpmState {
 public:
  // 120 BPM on the system clock.
  BpmState();
  BpmState(float bpm, const ::quorvexia::dac::Clock& clock);

  float bpm() const { return bpm_; }
  double total_beats() const;
  float beat_phase() const;
  std::uint32_t beat_in_bar() const;
  std::uint32_t bar_in_pattern() const;

  void tap();
  void seed(float bpm, double beats);
  void resync();
  void set_bpm(float bpm);

 private:
  double beats_at(::quorvexia::dac::Instant t) const;

  const ::quorvexia::dac::Clock* clock_;
  std::deque<::quorvexia::dac::Instant> taps_;
  ::quorvexia::dac::Instant anchor_;
  double anchor_beats_ = 0.0;
  float bpm_;
};

}  // namespace quorvexia::sync
