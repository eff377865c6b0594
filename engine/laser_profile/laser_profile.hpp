// The output settings of a projector model: colour channels, point rate,
// drawing speed and care, travel timing and path ordering, and the beam's
// look in the 3-D preview. Also the built-in default profile, the default
// profile of audio-interface outputs and the look-up of a laser's profile.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/json/fwd.hpp"

namespace quorvexia::engine::laser_profile {

// Ttl: each colour channel only switches on or off; Analog: continuous levels.
enum class ProfileType : std::uint8_t { Ttl, Analog };

// Output range of one colour channel, fractions of full scale: `min` is the
// level of the faintest lit value (a dark channel outputs 0), `max` the level
// of full brightness.
struct VoltageRange {
  float min = 0.0f;
  float max = 1.0f;
  bool operator==(const VoltageRange&) const = default;
};

// How the beam looks in the 3-D preview; never affects laser output.
struct BeamAppearance {
  float beam_divergence = 0.003f;  // radians
  float scan_angle = 0.7853982f;   // radians
  float power = 5.0f;              // watts
  bool operator==(const BeamAppearance&) const = default;
};

// Dwell times around a blanked move between lit paths, in microseconds.
struct TravelDwells {
  std::uint16_t lit_before_travel_us = 100;
  std::uint16_t blank_before_travel_us = 0;
  std::uint16_t blank_after_travel_us = 600;
  std::uint16_t lit_after_travel_us = 65;
  bool operator==(const TravelDwells&) const = default;
};

// Pace of the blanked S-curve move: its peak speed in frame units per second,
// reached half-way; the move starts and ends at rest.
struct TravelProfile {
  float peak_velocity = 600.0f;
  bool operator==(const TravelProfile&) const = default;
};

struct LaserProfile {
  std::uint32_t id = 0;
  std::string name;
  ProfileType profile_type = ProfileType::Analog;
  float red_gamma = 2.2f;
  float green_gamma = 2.2f;
  float blue_gamma = 2.2f;
  VoltageRange red_voltage;
  VoltageRange green_voltage;
  VoltageRange blue_voltage;
  BeamAppearance beam_appearance;
  std::uint32_t pps = 30000;
  TravelDwells travel_dwells;
  TravelProfile travel_profile;
  std::uint16_t color_shift_us = 100;
  float scan_speed = 200.0f;      // frame units per second while drawing
  float motion_response = 50.0f;  // 0..100
  std::uint16_t corner_settle_us = 200;
  float velocity_brightness_compensation = 1.0f;  // 0..1
  std::uint32_t dot_max_points = 4;               // 1..50
  bool optimize_path_order = true;
  bool allow_path_reversal = true;

  bool operator==(const LaserProfile&) const = default;
};

// Limits of the point rate, the dot dwell and the corner settle time.
inline constexpr std::uint32_t kMinPps = 1000;
inline constexpr std::uint32_t kMaxPps = 100000;
inline constexpr std::uint32_t kMaxDotPoints = 50;
inline constexpr std::uint16_t kMaxCornerSettleUs = 1000;

// The built-in profile of a laser without a known profile: id 0, no name,
// every other field at the values above.
const LaserProfile& default_laser_profile();

// The defaults with the travel and drawing settings of sound-card outputs
// (dwells 200/0/0/0, peak travel 1500, scan speed 400, colour shift 116,
// one point per dot), under the given id and name.
LaserProfile avb_default_profile(std::uint32_t id, std::string name);

// Whether a profile carries the sound-card defaults (id, name and beam
// appearance aside; floats equal within 1.1920929e-7).
bool matches_avb_default_profile(const LaserProfile& profile);

// The first profile with the id, else the built-in default; never copies.
const LaserProfile& resolve_profile(std::optional<std::uint32_t> id, std::span<const LaserProfile> profiles);

// The read-time repairs: gammas to 1..4, motion response to 0..100,
// compensation to 0..1, point rate to 1000..100000, dot points to 1..50,
// corner settle to at most 1000.
float clamp_gamma(float gamma);
std::uint32_t clamp_pps(std::uint32_t pps);
std::uint32_t clamp_dot_max_points(std::uint32_t points);
std::uint16_t clamp_corner_settle_us(std::uint16_t us);

// JSON. A profile: an object of its twenty-one keys in field order ("id" and
// "name" required, "scan_response" an older name of "motion_response"), or an
// array of the values in that order; the read-time repairs are applied.
// "profile_type" is "Ttl" or "Analog"; on reading any other text is Analog.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, VoltageRange& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, BeamAppearance& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, TravelDwells& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, TravelProfile& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, LaserProfile& out);
void write_json(json::Writer& w, ProfileType type);
void write_json(json::Writer& w, const VoltageRange& range);
void write_json(json::Writer& w, const BeamAppearance& beam);
void write_json(json::Writer& w, const TravelDwells& dwells);
void write_json(json::Writer& w, const TravelProfile& travel);
void write_json(json::Writer& w, const LaserProfile& profile);

// A profile type named on its own (a request naming the type of a new
// profile): null gives none, "Ttl" and "Analog" their values, any other text
// an unknown-variant error.
std::expected<std::optional<ProfileType>, json::Error> read_profile_type_strict(const json::Value& v);

}  // namespace quorvexia::engine::laser_profile
