// Tempo-locked rates: the eleven multiples of the show tempo that phasors,
// oscillator and shape phases, dotters and step sequencers lock to, with
// their speed factors, cycle lengths, labels, legacy numbers and JSON names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// Held as its index (one byte).
enum class SyncRate : std::uint8_t {
  BpmDiv32 = 0,
  BpmDiv16 = 1,
  BpmDiv8 = 2,
  BpmDiv4 = 3,
  BpmDiv2 = 4,
  Bpm = 5,
  Bpm2x = 6,
  Bpm3x = 7,
  Bpm4x = 8,
  Bpm6x = 9,
  Bpm8x = 10,
};
inline constexpr std::size_t kSyncRateCount = 11;
inline constexpr std::array<std::string_view, kSyncRateCount> kSyncRateNames = {
    "bpm_div32", "bpm_div16", "bpm_div8", "bpm_div4", "bpm_div2", "bpm",
    "bpm2x",     "bpm3x",     "bpm4x",    "bpm6x",    "bpm8x"};

// Speed factor of each rate by index: four times its multiple of the tempo.
// The one table every tempo-locked computation reads.
inline constexpr std::array<double, kSyncRateCount> kSyncRateSpeedFactors = {
    0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 12.0, 16.0, 24.0, 32.0};

// A value outside the eleven (only a cast can make one) counts as Bpm.
constexpr std::uint8_t index(SyncRate v) {
  const auto i = static_cast<std::uint8_t>(v);
  return i < kSyncRateCount ? i : static_cast<std::uint8_t>(SyncRate::Bpm);
}

// The JSON name ("bpm_div8", "bpm2x").
constexpr std::string_view name(SyncRate v) { return kSyncRateNames[index(v)]; }

// The display label ("bpm/8", "2×bpm").
std::string_view label(SyncRate v);

// Diagnostic text: the variant's name ("BpmDiv8", "Bpm2x").
std::string to_string(SyncRate v);

// Four times the tempo multiple: 0.125 for bpm/32 up to 32 for 8×bpm.
constexpr double speed_factor(SyncRate v) { return kSyncRateSpeedFactors[index(v)]; }

// Beats per cycle of anything that runs once per cycle at this rate (a
// locked phasor or phase): 8 / speed factor, 2 at bpm.
constexpr double cycle_beats(SyncRate v) { return 8.0 / speed_factor(v); }

// Beats one pass of a step sequence of `beats` beats lasts at this rate
// (`beats` at bpm); none for a sequence of 0 beats.
std::optional<double> sequence_beats(SyncRate v, std::uint8_t beats);

// Where a step sequence of `beats` beats (0 counts as 1) stands at a beat
// count of the tempo clock: the pass (floor, saturating; NaN gives 0) and
// the position in it, 0 to below 1. Before beat 0 the pass is negative and
// the position still runs forwards (-0.25 of a pass is pass -1 at 0.75).
struct SequencePosition {
  std::int64_t pass = 0;
  double position = 0.0;

  friend bool operator==(const SequencePosition&, const SequencePosition&) = default;
};
SequencePosition sequence_position(SyncRate v, double beat_count, std::uint8_t beats);

// The rate a rate number of a legacy project stands for: 1 to 9 are bpm/8
// to 8×bpm (0 counts as 1); anything larger is bpm.
SyncRate sync_rate_from_legacy_index(std::uint64_t n);

// JSON: the name as a string; reading also takes {"name": null}.
json::Status read_json(json::Reader& r, json::Node v, SyncRate& out);
void write_json(json::Writer& w, SyncRate v);

}  // namespace quorvexia::engine::clip
