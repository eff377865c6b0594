// A configured laser output: the DAC it drives, the quad of the scan field
// its frames are mapped onto, its profile, its blind zones, the video and
// network streams that publish its output, and its place in the 3-D beam
// preview. Lasers are plain values; the laser manager owns the list.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/frame/homography.hpp"
#include "engine/json/fwd.hpp"
#include "engine/laser/raster/raster_output_style.hpp"

namespace quorvexia::engine::laser {

// Size of a published video stream, in pixels.
struct NdiResolution {
  std::uint32_t width = 1080;
  std::uint32_t height = 1080;
  bool operator==(const NdiResolution&) const = default;
};

// One video stream of the laser's rasterised output (NDI, Syphon or Spout).
struct VideoOutputSettings {
  bool enabled = false;
  NdiResolution resolution;
  bool operator==(const VideoOutputSettings&) const = default;
};
using NdiSettings = VideoOutputSettings;
using SyphonSettings = VideoOutputSettings;
using SpoutSettings = VideoOutputSettings;

// The laser's mapped path geometry sent as a PONK stream.
struct PonkSettings {
  bool enabled = false;
  bool operator==(const PonkSettings&) const = default;
};

// Horizontal placement of the projector in the beam preview.
struct BeamViewPlacement {
  struct Auto {
    bool operator==(const Auto&) const = default;
  };
  struct Pinned {
    float x = 0.0f;
    bool operator==(const Pinned&) const = default;
  };
  std::variant<Auto, Pinned> value;  // Auto by default
  bool operator==(const BeamViewPlacement&) const = default;
};

// Where the projector stands in the 3-D beam preview; never affects output.
struct LaserCubePosition {
  BeamViewPlacement placement;
  float y_offset = 0.0f;
  float z_offset = 0.0f;
  std::array<float, 2> rotation{0.0f, 0.0f};  // yaw, pitch as the preview adjusts them
  bool operator==(const LaserCubePosition&) const = default;
};

// An area of the scan field (unit coordinates) in which output power is
// multiplied by 1 - power_reduction; overlapping zones take the largest.
struct BlindZone {
  std::uint32_t id = 0;
  LaserCorners corners;
  float power_reduction = 1.0f;
  bool operator==(const BlindZone&) const = default;
};

// The corners of a new blind zone.
inline constexpr LaserCorners kNewBlindZoneCorners{{0.4f, 0.4f}, {0.6f, 0.4f}, {0.4f, 0.6f}, {0.6f, 0.6f}};

struct Laser {
  std::uint32_t id = 0;
  std::string name;
  std::optional<std::string> dac;
  LaserCorners corners;
  bool perspective_correction = false;
  NdiSettings ndi;
  SyphonSettings syphon;
  SpoutSettings spout;
  RasterOutputStyle raster_output_style;
  PonkSettings ponk;
  std::optional<std::uint32_t> laser_profile_id;
  std::optional<LaserCubePosition> laser_cube_position;
  std::vector<BlindZone> blind_zones;

  bool operator==(const Laser&) const = default;
};

// A blind zone's power reduction as stored: 1 when not finite, else 0..1.
float repaired_power_reduction(float value);

// The repair of a laser from outside: corners sanitised, raster style
// normalised, invalid blind zones dropped (one warning with their count) and
// power reductions repaired (a warning for each one changed).
void sanitize_laser_config(Laser& laser);

// JSON. A laser: an object of its thirteen keys in field order ("id" and
// "name" required; "ndi_output" and "ndi_resolution" older names of "ndi"),
// or an array of the values in that order (at least "id", "name", "dac").
// Reading does not repair; the laser manager does.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, NdiResolution& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, VideoOutputSettings& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, PonkSettings& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, BeamViewPlacement& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, LaserCubePosition& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, BlindZone& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, Laser& out);
void write_json(json::Writer& w, const NdiResolution& resolution);
void write_json(json::Writer& w, const VideoOutputSettings& settings);
void write_json(json::Writer& w, const PonkSettings& settings);
void write_json(json::Writer& w, const BeamViewPlacement& placement);
void write_json(json::Writer& w, const LaserCubePosition& position);
void write_json(json::Writer& w, const BlindZone& zone);
void write_json(json::Writer& w, const Laser& laser);

}  // namespace quorvexia::engine::laser
