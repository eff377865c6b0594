// Two records the project file carries besides the show: the saved state of
// the 3-D beam view and the column limit of the clip deck.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <variant>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

// Camera, room and rendering strength of the beam view. Lengths are in the
// unit of `distance`, angles in radians.
struct BeamViewConfig {
  float azimuth = 0.3f;    // orbit camera: horizontal angle
  float elevation = 0.3f;  // orbit camera: vertical angle
  float distance = 10.0f;  // orbit camera: distance from the centre
  float center_x = 0.0f;   // orbit centre
  float center_y = 1.5f;
  float center_z = 5.0f;
  float room_width = 8.0f;
  float room_height = 8.0f;
  float room_depth = 10.0f;
  float glow_intensity = 1.5f;
  float radius_near = 0.0015f;  // beam radius near the laser
  float haze_density = 0.08f;
  bool show_wall = true;
  bool show_human = false;

  // All fourteen fields hold their defaults (floats compared exactly, so a
  // NaN field is never default). The project stores no record then.
  bool is_default() const;

  friend bool operator==(const BeamViewConfig&, const BeamViewConfig&) = default;
};

// The clip deck's column limit: a column count, or no limit. The stored count
// is kept as read; users take it through to_option.
struct MaxColumns {
  struct Limit {
    std::uint64_t count = 16;
    friend bool operator==(const Limit&, const Limit&) = default;
  };
  struct Unlimited {
    friend bool operator==(const Unlimited&, const Unlimited&) = default;
  };

  // Fewest and most columns a limit gives. The upper bound keeps a stored
  // count from sizing the deck beyond what can be shown or allocated.
  static constexpr std::uint64_t kMinColumns = 2;
  static constexpr std::uint64_t kMaxColumns = 256;

  std::variant<Limit, Unlimited> value{Limit{16}};  // default: Limit 16

  static constexpr MaxColumns limit(std::uint64_t count) { return MaxColumns{Limit{count}}; }
  static constexpr MaxColumns unlimited() { return MaxColumns{Unlimited{}}; }

  // No count for Unlimited; for Limit n the count n held within
  // kMinColumns..kMaxColumns.
  std::optional<std::uint64_t> to_option() const;
  // "Unlimited"; "8", "12", "16", "20", "24" or "32" for exactly that count;
  // "Custom" for any other count.
  std::string_view label() const;
  // True for the value a project leaves out: Limit 16.
  bool is_default() const { return *this == MaxColumns{}; }

  friend bool operator==(const MaxColumns&, const MaxColumns&) = default;
};

// JSON. BeamViewConfig: an object of its fourteen keys (any missing key takes
// its default) or an array of the values in field order. MaxColumns:
// {"Limit": n} or "Unlimited".
QV_JSON_DECLARE(BeamViewConfig);
QV_JSON_DECLARE(MaxColumns);

}  // namespace quorvexia::engine
