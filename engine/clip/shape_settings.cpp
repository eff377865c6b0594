#include "engine/clip/shape_settings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/json/record.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::clip {

namespace {
struct ResolutionLevel {
  std::string_view debug_name;
  std::string_view label;
  float points_per_unit;
  std::uint32_t sample_count;
};
constexpr std::array<ResolutionLevel, 4> kResolutionLevels = {{
    {"Low", "Low", 12.0f, 128},
    {"Medium", "Medium", 20.0f, 256},
    {"High", "High", 32.0f, 512},
    {"VeryHigh", "Very High", 80.0f, 2048},
}};
const ResolutionLevel& level_of(ResolutionSetting v) {
  return kResolutionLevels[static_cast<std::uint8_t>(v) & 3u];
}
}  // namespace

std::string to_string(ResolutionSetting v) { return std::string(level_of(v).debug_name); }
std::string_view label(ResolutionSetting v) { return level_of(v).label; }
float points_per_unit(ResolutionSetting v) { return level_of(v).points_per_unit; }
std::uint32_t sample_count(ResolutionSetting v) { return level_of(v).sample_count; }

std::uint32_t point_count(ResolutionSetting v, float length) {
  constexpr std::uint32_t kMin = 32;
  constexpr std::uint32_t kMax = 4096;
  const std::uint32_t n = saturating_cast<std::uint32_t>(std::ceil(length * points_per_unit(v)));
  return std::clamp(n, kMin, kMax);
}

ResolutionSetting resolution_from_legacy_count(std::uint64_t n) {
  // Beyond 1024 the square is past the last bound; below it cannot overflow.
  if (n > 1024) return ResolutionSetting::VeryHigh;
  const std::uint64_t sq = n * n;
  if (sq <= 32768) return ResolutionSetting::Low;
  if (sq <= 131072) return ResolutionSetting::Medium;
  return ResolutionSetting::High;
}

ResolutionSetting resolution_from_manual(std::uint8_t v) {
  // The single-precision float nearest to ln(64).
  constexpr float kLn64 = 4.1588830833596715f;
  const float t = static_cast<float>(v) / 100.0f;
  const float x = std::exp(t * kLn64 + kLn64);
  if (x < 192.0f) return ResolutionSetting::Low;
  if (x < 384.0f) return ResolutionSetting::Medium;
  if (x < 1024.0f) return ResolutionSetting::High;
  return ResolutionSetting::VeryHigh;
}

namespace {

// Reading names of a resolution: index 0 "auto", 1 "manual", 2.. the levels.
const json::EnumSpec kResolutionReadSpec{kResolutionSettingReadNames};
constexpr std::uint32_t kReadAuto = 0;
constexpr std::uint32_t kReadManual = 1;
constexpr std::uint32_t kReadFirstLevel = 2;

const json::EnumSpec kLinePivotSpec{kLinePivotNames};

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, ResolutionSetting& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kResolutionReadSpec, t));
  if (t.index == kReadManual) {
    if (!t.payload || t.payload.is_null())
      return r.fail(v, json::invalid_type("unit variant", "newtype variant"));
    json::PathScope scope(r, t.name);
    std::uint8_t n = 0;
    QV_JSON_TRY(json::read_json(r, t.payload, n));
    out = resolution_from_manual(n);
    return {};
  }
  QV_JSON_TRY(json::read_unit_payload(r, v, t));
  out = t.index == kReadAuto ? ResolutionSetting::High
                             : static_cast<ResolutionSetting>(t.index - kReadFirstLevel);
  return {};
}

void write_json(json::Writer& w, ResolutionSetting v) { w.string(name(v)); }

json::Status read_json(json::Reader& r, json::Node v, LinePivot& out) {
  return json::read_enum(r, v, kLinePivotSpec, out);
}
void write_json(json::Writer& w, LinePivot v) { w.string(name(v)); }

// ---- shape settings -----------------------------------------------------------

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// v, raised to at least lo; NaN counts as lo.
float at_least(float v, float lo) { return v >= lo ? v : lo; }

// v clamped into lo..hi; NaN stays NaN.
float limited(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

std::uint32_t limited_count(std::uint8_t v, std::uint32_t lo, std::uint32_t hi) {
  return std::clamp<std::uint32_t>(v, lo, hi);
}

// The rose parameters: 0 counts as 1, n at most 12, d at most 8.
std::uint32_t rose_n_of(const ShapeSettings& s) { return limited_count(s.rose_n, 1, 12); }
std::uint32_t rose_d_of(const ShapeSettings& s) { return limited_count(s.rose_d, 1, 8); }
// 1 when the stored numerator and denominator are both odd, else 2.
std::uint32_t rose_k_of(const ShapeSettings& s) { return (s.rose_n & 1u) && (s.rose_d & 1u) ? 1u : 2u; }

// A sample count from a float: its ceiling, raised to `floor` (NaN gives the
// floor), negative values 0, values beyond the range the largest count.
std::size_t count_from(float v, std::size_t floor) {
  const float c = std::ceil(v);
  if (!(c >= static_cast<float>(floor))) return floor;
  if (c >= static_cast<float>(std::numeric_limits<std::size_t>::max()))
    return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(c);
}

}  // namespace

float ShapeSettings::perimeter_estimate() const {
  const float r = at_least(size, 0.01f);
  const float h = at_least(depth, 0.01f);
  switch (kind) {
    case ShapeKind::Circle: {
      const float a = at_least(scale_x, 0.01f);
      const float b = at_least(scale_y, 0.01f);
      return kPi * (3.0f * (a + b) - std::sqrt((3.0f * a + b) * (a + 3.0f * b)));
    }
    case ShapeKind::Square:
      return 4.0f * (scale_x + scale_y);
    case ShapeKind::Polygon: {
      const float n = static_cast<float>(limited_count(polygon_sides, 3, 64));
      return 2.0f * n * r * std::sin(kPi / n);
    }
    case ShapeKind::Star: {
      const float n = static_cast<float>(limited_count(star_points, 3, 64));
      const float q = r * (1.0f - limited(star_depth, 0.0f, 1.0f));
      return 2.0f * n * std::sqrt(r * r + q * q - 2.0f * r * q * std::cos(kPi / n));
    }
    case ShapeKind::Wave: {
      const float c = at_least(wave_cycles, 0.5f);
      const float t = kPi * scale_y * c;
      return 2.0f * scale_x * std::sqrt(1.0f + t * t / 4.0f);
    }
    case ShapeKind::Rose: {
      const float nd = static_cast<float>(rose_d_of(*this) * rose_k_of(*this));
      return 0.8f * r * static_cast<float>(rose_n_of(*this)) * nd;
    }
    case ShapeKind::Spiral:
      return kPi * r * limited(spiral_turns, 0.0f, 64.0f);
    case ShapeKind::Spirograph:
      return kPi * r * static_cast<float>(rose_n_of(*this) + rose_d_of(*this));
    case ShapeKind::Rosette:
      return 0.75f * kPi * r * static_cast<float>(rose_n_of(*this) + rose_d_of(*this));
    case ShapeKind::WaveformTunnel:
      return 1.25f * kPi * r * limited(spiral_turns, 0.0f, 64.0f);
    case ShapeKind::Line:
      return 2.0f * r;
    case ShapeKind::Cube:
    case ShapeKind::Pyramid:
      return 8.0f * r + 4.0f * h;
    case ShapeKind::Octahedron:
      return 8.0f * std::sqrt(r * r + h * h);
    case ShapeKind::Sphere:
      return 6.0f * kPi * r + 6.0f * kPi * h;
    case ShapeKind::Cylinder:
      return 4.0f * kPi * r + 16.0f * h;
    case ShapeKind::SpectrumBars:
      return 2.0f * (scale_x + scale_y);
  }
  return 0.0f;
}

std::size_t ShapeSettings::minimal_geometry_count() const {
  static constexpr std::array<std::size_t, 4> kSphere = {12, 16, 24, 32};
  static constexpr std::array<std::size_t, 4> kCylinder = {16, 20, 32, 48};
  switch (kind) {
    case ShapeKind::Circle:
      return 64;
    case ShapeKind::Square:
      return square_corner_radius >= 0.001f || std::isnan(square_corner_radius) ? 36 : 4;
    case ShapeKind::Polygon:
      return limited_count(polygon_sides, 3, 12);
    case ShapeKind::Star:
      return 2u * limited_count(star_points, 3, 12);
    case ShapeKind::Wave:
      return count_from(32.0f * at_least(wave_cycles, 1.0f), 0);
    case ShapeKind::Rose:
      return std::max<std::size_t>(8u * rose_n_of(*this) * rose_d_of(*this) * rose_k_of(*this), 64);
    case ShapeKind::Spiral:
      return count_from(32.0f * limited(spiral_turns, 0.0f, 64.0f), 32);
    case ShapeKind::Spirograph:
    case ShapeKind::Rosette:
      return std::max<std::size_t>(24u * (rose_n_of(*this) + rose_d_of(*this)), 96);
    case ShapeKind::WaveformTunnel:
      return count_from(40.0f * limited(spiral_turns, 1.0f, 64.0f), 96);
    case ShapeKind::Line:
      return 2;
    case ShapeKind::Cube:
      return 24;
    case ShapeKind::Pyramid:
      return 16;
    case ShapeKind::Octahedron:
      return 24;
    case ShapeKind::Sphere:
      return kSphere[static_cast<std::uint8_t>(resolution) & 3u];
    case ShapeKind::Cylinder:
      return kCylinder[static_cast<std::uint8_t>(resolution) & 3u];
    case ShapeKind::SpectrumBars:
      return 4u * limited_count(bar_count, 3, 64);
  }
  return 0;
}

namespace {

using json::field;

const json::EnumSpec kShapeKindSpec{kShapeKindNames};

const auto& shape_settings_record() {
  using S = ShapeSettings;
  static const auto rec = json::record<S>("ShapeSettings",                                          //
                                          field("kind", &S::kind),                                  //
                                          field("size", &S::size),                                  //
                                          field("scale_x", &S::scale_x),                            //
                                          field("scale_y", &S::scale_y),                            //
                                          field("polygon_sides", &S::polygon_sides),                //
                                          field("star_points", &S::star_points),                    //
                                          field("star_depth", &S::star_depth),                      //
                                          field("depth", &S::depth),                                //
                                          field("segments", &S::segments),                          //
                                          field("wave_cycles", &S::wave_cycles),                    //
                                          field("wave_shape", &S::wave_shape),                      //
                                          field("phase_offset", &S::phase_offset),                  //
                                          field("phase_speed", &S::phase_speed),                    //
                                          field("phase_mod_sync", &S::phase_mod_sync),              //
                                          field("phase_mod_sync_rate", &S::phase_mod_sync_rate),    //
                                          field("phase_speed_hz", &S::phase_speed_hz),              //
                                          field("phase_bpm_sync", &S::phase_bpm_sync),              //
                                          field("phase_bpm_sync_rate", &S::phase_bpm_sync_rate),    //
                                          field("phase_spread", &S::phase_spread),                  //
                                          field("rose_n", &S::rose_n),                              //
                                          field("rose_d", &S::rose_d),                              //
                                          field("spiral_turns", &S::spiral_turns),                  //
                                          field("spiral_exponent", &S::spiral_exponent),            //
                                          field("square_corner_radius", &S::square_corner_radius),  //
                                          field("angle", &S::angle),                                //
                                          field("line_pivot", &S::line_pivot),                      //
                                          field("bar_level", &S::bar_level),                        //
                                          field("bar_count", &S::bar_count),                        //
                                          field("notch_depth", &S::notch_depth),                    //
                                          field("bar_mirror", &S::bar_mirror),                      //
                                          field("bar_circular", &S::bar_circular),                  //
                                          field("inner_radius", &S::inner_radius),                  //
                                          field("resolution", &S::resolution));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, ShapeKind& out) {
  return json::read_enum(r, v, kShapeKindSpec, out);
}
void write_json(json::Writer& w, ShapeKind v) { w.string(name(v)); }

json::Status read_json(json::Reader& r, json::Node v, ShapeSettings& out) {
  return json::read_record(r, v, out, shape_settings_record());
}
void write_json(json::Writer& w, const ShapeSettings& v) {
  json::write_record(w, v, shape_settings_record());
}

}  // namespace quorvexia::engine::clip
