// lasers.json: the laser setup kept apart from projects: the lasers, the
// output groups and the laser profiles, with the file's format version.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/json/fwd.hpp"
#include "engine/json/value.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"

namespace quorvexia::engine::config_file {

struct LasersConfig {
  static constexpr std::string_view kFileName = "lasers.json";
  // 2: the current raster-style layout. A setup made because no file existed
  // holds 0; reading converts anything below 2 and stores 2.
  static constexpr std::uint32_t kCurrentVersion = 2;

  std::uint32_t version = 0;
  std::vector<laser::Laser> lasers;
  // The output groups as stored: the output-group records read them.
  std::vector<json::Value> output_groups;
  std::vector<laser_profile::LaserProfile> laser_profiles;

  LasersConfig();
  LasersConfig(const LasersConfig&);
  LasersConfig(LasersConfig&&) noexcept;
  LasersConfig& operator=(const LasersConfig&);
  LasersConfig& operator=(LasersConfig&&) noexcept;
  ~LasersConfig();
};

// JSON: {"version", "lasers", "output_groups", "laser_profiles"}, all four
// always written. Reading converts an older raster-style layout (version
// absent, not a whole number or below 2) and stores version 2, then
// normalises every laser's raster style.
QV_JSON_DECLARE(LasersConfig);

}  // namespace quorvexia::engine::config_file
