#include "engine/clip/sync_rate.hpp"

#include <cmath>

#include "engine/json/record.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::clip {

namespace {

constexpr std::array<std::string_view, kSyncRateCount> kSyncRateLabels = {
    "bpm/32", "bpm/16", "bpm/8", "bpm/4", "bpm/2", "bpm", "2×bpm", "3×bpm", "4×bpm", "6×bpm", "8×bpm"};

constexpr std::array<std::string_view, kSyncRateCount> kSyncRateVariantNames = {
    "BpmDiv32", "BpmDiv16", "BpmDiv8", "BpmDiv4", "BpmDiv2", "Bpm",
    "Bpm2x",    "Bpm3x",    "Bpm4x",   "Bpm6x",   "Bpm8x"};

const json::EnumSpec kSyncRateSpec{kSyncRateNames};

// Legacy projects numbered their nine rates from bpm/8 on.
constexpr std::uint64_t kLegacyRateCount = 9;
constexpr std::uint8_t kFirstLegacyRate = static_cast<std::uint8_t>(SyncRate::BpmDiv8);

}  // namespace

std::string_view label(SyncRate v) { return kSyncRateLabels[index(v)]; }

std::string to_string(SyncRate v) { return std::string(kSyncRateVariantNames[index(v)]); }

std::optional<double> sequence_beats(SyncRate v, std::uint8_t beats) {
  if (beats == 0) return std::nullopt;
  return static_cast<double>(beats) * 4.0 / speed_factor(v);
}

SequencePosition sequence_position(SyncRate v, double beat_count, std::uint8_t beats) {
  const double b = beats == 0 ? 1.0 : static_cast<double>(beats);
  const double e = beat_count * speed_factor(v) * 0.25 / b;
  if (!std::isfinite(e)) return SequencePosition{saturating_cast<std::int64_t>(e), 0.0};
  const double whole = std::floor(e);
  const double position = e - whole;
  // Just below a pass boundary the difference can round up to 1: that is
  // the start of the next pass.
  if (position >= 1.0) return SequencePosition{saturating_cast<std::int64_t>(whole + 1.0), 0.0};
  return SequencePosition{saturating_cast<std::int64_t>(whole), position};
}

SyncRate sync_rate_from_legacy_index(std::uint64_t n) {
  const std::uint64_t k = n == 0 ? 0 : n - 1;
  if (k >= kLegacyRateCount) return SyncRate::Bpm;
  return static_cast<SyncRate>(kFirstLegacyRate + k);
}

json::Status read_json(json::Reader& r, json::Node v, SyncRate& out) {
  return json::read_enum(r, v, kSyncRateSpec, out);
}
void write_json(json::Writer& w, SyncRate v) { w.string(name(v)); }

}  // namespace quorvexia::engine::clip
