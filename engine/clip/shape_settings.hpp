// Enumerations of the shape and text settings that layer sources and node
// kinds hold: the point resolution and the pivot of a line; and the shape
// settings record with its outline length estimate and minimal sample count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "engine/clip/sync_rate.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// How densely an outline is turned into laser points. Always written as one
// of the four level names; reading also accepts the older "auto" (High) and
// {"manual": n} forms, converted to a level at once.
enum class ResolutionSetting : std::uint8_t { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };
inline constexpr std::array<std::string_view, 4> kResolutionSettingNames = {"low", "medium", "high",
                                                                            "very_high"};
// Every name the reader accepts, in the order its errors list them.
inline constexpr std::array<std::string_view, 6> kResolutionSettingReadNames = {
    "auto", "manual", "low", "medium", "high", "very_high"};

constexpr std::string_view name(ResolutionSetting v) {
  return kResolutionSettingNames[static_cast<std::uint8_t>(v) & 3u];
}

// Debug text: the variant name, "Low", "Medium", "High", "VeryHigh".
std::string to_string(ResolutionSetting v);
// Display label: "Low", "Medium", "High", "Very High".
std::string_view label(ResolutionSetting v);
// Outline points per unit of outline length (frame units, a frame spans -1
// to 1): 12, 20, 32, 80.
float points_per_unit(ResolutionSetting v);
// Points to sample along an outline of `length`: ceil(length x points per
// unit), limited to 32..4096; a negative or NaN length gives 32.
std::uint32_t point_count(ResolutionSetting v, float length);
// Fixed sample count of a frame node's scalar inputs: 128, 256, 512, 2048.
std::uint32_t sample_count(ResolutionSetting v);
// The level for a count derived from a legacy clip: n^2 up to 32768 Low, up
// to 131072 Medium, up to 1048576 High, above that VeryHigh.
ResolutionSetting resolution_from_legacy_count(std::uint64_t n);

// The level of an older manual resolution value v (0..255): the point count
// x = e^(v/100 * ln64 + ln64), i.e. 64 points at 0 and 4096 at 100, single
// precision; below 192 Low, below 384 Medium, below 1024 High, else VeryHigh.
ResolutionSetting resolution_from_manual(std::uint8_t v);

// Where the origin of a line figure sits.
enum class LinePivot : std::uint8_t { Base = 0, Center = 1, Tip = 2 };
inline constexpr std::array<std::string_view, 3> kLinePivotNames = {"Base", "Center", "Tip"};

constexpr std::string_view name(LinePivot v) {
  auto i = static_cast<std::uint8_t>(v);
  return kLinePivotNames[i < 3 ? i : 1];
}

// JSON forms: the name as a string; reading also takes {"Name": null}. A
// resolution also reads "auto" and {"manual": n}; "manual" without a number
// fails with "invalid type: unit variant, expected newtype variant".
json::Status read_json(json::Reader& r, json::Node v, ResolutionSetting& out);
json::Status read_json(json::Reader& r, json::Node v, LinePivot& out);
void write_json(json::Writer& w, ResolutionSetting v);
void write_json(json::Writer& w, LinePivot v);

// The built-in figures of a shape source: eleven outlines, five 3-D solids
// and the audio bars.
enum class ShapeKind : std::uint8_t {
  Circle = 0,
  Square = 1,
  Polygon = 2,
  Star = 3,
  Wave = 4,
  Rose = 5,
  Spiral = 6,
  Spirograph = 7,
  Rosette = 8,
  WaveformTunnel = 9,
  Line = 10,
  Cube = 11,
  Pyramid = 12,
  Octahedron = 13,
  Sphere = 14,
  Cylinder = 15,
  SpectrumBars = 16,
};
inline constexpr std::array<std::string_view, 17> kShapeKindNames = {
    "Circle",  "Square",     "Polygon", "Star",           "Wave",        "Rose",
    "Spiral",  "Spirograph", "Rosette", "WaveformTunnel", "Line",        "Cube",
    "Pyramid", "Octahedron", "Sphere",  "Cylinder",       "SpectrumBars"};

constexpr std::string_view name(ShapeKind v) {
  auto i = static_cast<std::uint8_t>(v);
  return kShapeKindNames[i < 17 ? i : 0];
}

// One flat record with the parameters of every figure; each figure reads
// the fields that concern it. Nothing is limited when stored: every consumer
// applies its own limits. Lengths are frame units.
struct ShapeSettings {
  ShapeKind kind = ShapeKind::Circle;
  float size = 0.5f;
  float scale_x = 0.5f;
  float scale_y = 0.5f;
  std::uint8_t polygon_sides = 6;
  std::uint8_t star_points = 5;
  float star_depth = 0.5f;
  float depth = 0.5f;
  std::uint8_t segments = 8;
  float wave_cycles = 2.0f;
  float wave_shape = 0.0f;
  float phase_offset = 0.0f;
  float phase_speed = 0.0f;
  bool phase_mod_sync = false;
  SyncRate phase_mod_sync_rate = SyncRate::Bpm;
  float phase_speed_hz = 0.0f;
  bool phase_bpm_sync = false;
  SyncRate phase_bpm_sync_rate = SyncRate::Bpm;
  float phase_spread = 0.0f;
  std::uint8_t rose_n = 5;
  std::uint8_t rose_d = 1;
  float spiral_turns = 3.0f;
  float spiral_exponent = 1.0f;
  float square_corner_radius = 0.0f;
  float angle = 0.0f;
  LinePivot line_pivot = LinePivot::Center;
  float bar_level = 0.0f;
  std::uint8_t bar_count = 12;
  float notch_depth = 0.03f;
  bool bar_mirror = false;
  bool bar_circular = false;
  float inner_radius = 0.35f;
  ResolutionSetting resolution = ResolutionSetting::High;

  // Approximate outline length of the figure in frame units, from which the
  // number of samples of a curved outline is chosen. Never fails; any input,
  // NaN included, gives a result.
  float perimeter_estimate() const;

  // The number of samples (vertices) the figure needs at least; the sample
  // count of the 3-D solids.
  std::size_t minimal_geometry_count() const;

  friend bool operator==(const ShapeSettings&, const ShapeSettings&) = default;
};

// JSON: an object with all 33 keys (or the positional array form when
// reading); missing keys take their defaults, unknown keys are skipped. The
// kind is its name, or {"Name": null}.
json::Status read_json(json::Reader& r, json::Node v, ShapeKind& out);
json::Status read_json(json::Reader& r, json::Node v, ShapeSettings& out);
void write_json(json::Writer& w, ShapeKind v);
void write_json(json::Writer& w, const ShapeSettings& v);

}  // namespace quorvexia::engine::clip
