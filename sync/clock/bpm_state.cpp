// The BPM clock's beat count, taps, seeding and tempo changes.
#include "sync/clock/bpm_state.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvexia::sync {

namespace {
constexpr double kNewTapSeriesSeconds = 2.0;
constexpr std::size_t kTapsKept = 4;

std::uint32_t saturating_u32(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

double seconds_between(::quorvexia::dac::Instant from, ::quorvexia::dac::Instant to) {
  return to > from ? ::quorvexia::dac::to_seconds(to - from) : 0.0;
}
}  // namespace

float clamp_bpm(float bpm) { return std::clamp(bpm, kMinBpm, kMaxBpm); }

BpmState::BpmState() : BpmState(120.0f, ::quorvexia::dac::system_clock()) {}

BpmState::BpmState(float bpm, const ::quorvexia::dac::Clock& clock)
    : clock_(&clock), anchor_(clock.now()), bpm_(clamp_bpm(bpm)) {}

double BpmState::beats_at(::quorvexia::dac::Instant t) const {
  return seconds_between(anchor_, t) / (60.0 / static_cast<double>(bpm_)) + anchor_beats_;
}

double BpmState::total_beats() const { return beats_at(clock_->now()); }

float BpmState::beat_phase() const { return static_cast<float>(std::fmod(total_beats(), 1.0)); }

std::uint32_t BpmState::beat_in_bar() const { return saturating_u32(total_beats()) % 4; }

std::uint32_t BpmState::bar_in_pattern() const { return saturating_u32(total_beats() * 0.25) % 4; }

void BpmState::tap() {
  const auto now = clock_->now();
  if (!taps_.empty() && seconds_between(taps_.back(), now) > kNewTapSeriesSeconds) taps_.clear();
  taps_.push_back(now);
  if (taps_.size() > kTapsKept) taps_.pop_front();
  if (taps_.size() < 2) return;
  double sum = 0.0;
  for (std::size_t i = 1; i < taps_.size(); ++i) sum += seconds_between(taps_[i - 1], taps_[i]);
  const double mean = sum / static_cast<double>(taps_.size() - 1);
  if (!(mean > 0.0)) return;
  bpm_ = clamp_bpm(static_cast<float>(60.0 / mean));
  anchor_ = now;
  anchor_beats_ = 0.0;
}

void BpmState::seed(float bpm, double beats) {
  bpm_ = clamp_bpm(bpm);
  anchor_beats_ = beats;
  anchor_ = clock_->now();
  taps_.clear();
}

void BpmState::resync() {
  anchor_ = clock_->now();
  anchor_beats_ = 0.0;
  taps_.clear();
}

void BpmState::set_bpm(float bpm) {
  const float b = clamp_bpm(bpm);
  if (!(std::fabs(b - bpm_) > std::numeric_limits<float>::epsilon())) return;
  const auto now = clock_->now();
  anchor_beats_ = beats_at(now);
  anchor_ = now;
  bpm_ = b;
}

}  // namespace quorvexia::sync
