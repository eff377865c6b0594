// Laser-setup operations as the control API sends them to the show thread:
// create, change, copy or delete a laser, a blind zone or a laser profile,
// reset a profile, import a laser configuration, drive the test output; and
// the patch records that name only what changes (an absent field leaves the
// setting as it is; the three-state fields tell "leave", "clear" and "set"
// apart).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/frame/homography.hpp"
#include "engine/json/fwd.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser/raster/raster_output_style.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/test_pattern/test_pattern.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/laser_config_export.hpp"

namespace quorvexia::runtime {

// Absent: leave; none inside: clear; a value: set.
template <class T>
using ThreeState = std::optional<std::optional<T>>;

struct StreamResolution {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const StreamResolution&, const StreamResolution&) = default;
};

// A video stream of the laser's output.
struct StreamPatch {
  std::optional<bool> enabled;
  std::optional<StreamResolution> resolution;
  friend bool operator==(const StreamPatch&, const StreamPatch&) = default;
};

struct PonkPatch {
  bool enabled = false;
  friend bool operator==(const PonkPatch&, const PonkPatch&) = default;
};

struct LaserPatch {
  std::optional<std::string> name;
  ThreeState<std::string> dac;
  std::optional<engine::LaserCorners> corners;
  std::optional<bool> perspective_correction;
  std::optional<StreamPatch> ndi;
  std::optional<StreamPatch> syphon;
  std::optional<StreamPatch> spout;
  std::optional<PonkPatch> ponk;
  std::optional<engine::laser::RasterOutputStyle> raster_output_style;
  ThreeState<std::uint32_t> laser_profile_id;
  ThreeState<engine::laser::LaserCubePosition> laser_cube_position;
  friend bool operator==(const LaserPatch&, const LaserPatch&) = default;
};

struct ZonePatch {
  std::optional<engine::LaserCorners> corners;
  std::optional<float> power_reduction;
  friend bool operator==(const ZonePatch&, const ZonePatch&) = default;
};

// Dwell times around blanked travel moves, microseconds.
struct DwellPatch {
  std::optional<std::uint16_t> lit_before_travel_us;
  std::optional<std::uint16_t> blank_before_travel_us;
  std::optional<std::uint16_t> blank_after_travel_us;
  std::optional<std::uint16_t> lit_after_travel_us;
  friend bool operator==(const DwellPatch&, const DwellPatch&) = default;
};

struct TravelPatch {
  std::optional<float> peak_velocity;
  friend bool operator==(const TravelPatch&, const TravelPatch&) = default;
};

// How the beam looks in the 3-D preview; never physical output.
struct AppearancePatch {
  std::optional<float> beam_divergence;
  std::optional<float> scan_angle;
  std::optional<float> power;
  friend bool operator==(const AppearancePatch&, const AppearancePatch&) = default;
};

struct ProfilePatch {
  std::optional<std::string> name;
  std::optional<engine::laser_profile::ProfileType> profile_type;
  std::optional<engine::laser_profile::VoltageRange> red_voltage;
  std::optional<engine::laser_profile::VoltageRange> green_voltage;
  std::optional<engine::laser_profile::VoltageRange> blue_voltage;
  std::optional<float> red_gamma;
  std::optional<float> green_gamma;
  std::optional<float> blue_gamma;
  std::optional<AppearancePatch> beam_appearance;
  std::optional<std::uint32_t> pps;
  std::optional<DwellPatch> travel_dwells;
  std::optional<TravelPatch> travel_profile;
  std::optional<std::uint16_t> color_shift_us;
  std::optional<float> scan_speed;
  std::optional<float> motion_response;
  std::optional<std::uint16_t> corner_settle_us;
  std::optional<float> velocity_brightness_compensation;
  std::optional<std::uint32_t> dot_max_points;
  std::optional<bool> optimize_path_order;
  std::optional<bool> allow_path_reversal;
  friend bool operator==(const ProfilePatch&, const ProfilePatch&) = default;
};

struct LaserSetupOperation {
  struct CreateLaser {
    std::optional<std::uint32_t> source_laser_id;
    LaserPatch patch;
  };
  struct UpdateLaser {
    std::uint32_t laser_id = 0;
    LaserPatch patch;
  };
  struct DeleteLaser {
    std::uint32_t laser_id = 0;
  };
  struct PasteLaserSettings {
    std::uint32_t laser_id = 0;  // the target
    std::uint32_t source_laser_id = 0;
  };
  struct CreateBlindZone {
    std::uint32_t laser_id = 0;
    ZonePatch patch;
  };
  struct UpdateBlindZone {
    std::uint32_t laser_id = 0;
    std::uint32_t zone_id = 0;
    ZonePatch patch;
  };
  struct DeleteBlindZone {
    std::uint32_t laser_id = 0;
    std::uint32_t zone_id = 0;
  };
  struct CreateProfile {
    std::optional<std::uint32_t> source_profile_id;
    std::optional<std::uint32_t> laser_id;
    ProfilePatch patch;
  };
  struct UpdateProfile {
    std::uint32_t profile_id = 0;
    ProfilePatch patch;
  };
  struct DeleteProfile {
    std::uint32_t profile_id = 0;
  };
  struct ResetProfile {
    std::uint32_t profile_id = 0;
  };
  struct ImportConfig {
    bool replace = false;  // false: merge under new ids
    LaserConfigExport config;
  };
  struct SetTestOutput {
    std::optional<engine::test_pattern::TestPattern> pattern;
    std::optional<bool> enabled;
    bool clear_all = false;
    std::optional<std::uint32_t> laser_id;
  };

  using Variant = std::variant<CreateLaser, UpdateLaser, DeleteLaser, PasteLaserSettings, CreateBlindZone,
                               UpdateBlindZone, DeleteBlindZone, CreateProfile, UpdateProfile, DeleteProfile,
                               ResetProfile, ImportConfig, SetTestOutput>;
  Variant value;
  // Chosen by the caller (never 0 there) and echoed in the reply.
  std::uint64_t request_token = 0;

  std::size_t index() const { return value.index(); }

  // Nothing when the operation may go ahead against these lists; else the
  // first check that fails. The request checks against the newest published
  // lists, the show thread again against its live ones.
  std::expected<void, ControlError> validate(
      const std::vector<engine::laser::Laser>& lasers,
      const std::vector<engine::laser_profile::LaserProfile>& profiles) const;
};

// The patch readers: an object of the record's keys (each optional; a plain
// key given as null is absent, a three-state key given as null clears) or an
// array of all its values in key order. A key the record does not declare is
// refused naming the key, at its path.
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, StreamResolution& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, StreamPatch& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, PonkPatch& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, LaserPatch& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, ZonePatch& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, DwellPatch& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, TravelPatch& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, AppearancePatch& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, ProfilePatch& out);

// A patch from a parsed request body, with the request texts of the JSON
// layer; the error carries the failing value's path.
std::expected<LaserPatch, engine::json::Error> read_laser_patch(const engine::json::Value& body);
std::expected<ZonePatch, engine::json::Error> read_zone_patch(const engine::json::Value& body);
std::expected<ProfilePatch, engine::json::Error> read_profile_patch(const engine::json::Value& body);

}  // namespace quorvexia::runtime
