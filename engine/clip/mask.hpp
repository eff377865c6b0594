// The outline of a mask layer and the side it keeps, with the geometry that
// mask application and the mask handles use: signed distance, the crossings
// of a straight segment with the outline and the clamp of a rectangle's
// corner radius.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// Centres and sizes in frame coordinates, rotations in radians (the shape is
// turned by +rotation about its centre). Nothing is clamped when stored.
struct MaskCircle {
  float cx = 0.0f;
  float cy = 0.0f;
  float r = 0.5f;
  friend bool operator==(const MaskCircle&, const MaskCircle&) = default;
};

struct MaskEllipse {
  float cx = 0.0f;
  float cy = 0.0f;
  float rx = 0.0f;  // semi-axis along the ellipse's own x axis
  float ry = 0.0f;
  float rotation = 0.0f;
  friend bool operator==(const MaskEllipse&, const MaskEllipse&) = default;
};

struct MaskRect {
  float cx = 0.0f;
  float cy = 0.0f;
  float hw = 0.0f;  // half width along the rectangle's own x axis
  float hh = 0.0f;
  float rotation = 0.0f;
  float corner_radius = 0.0f;
  friend bool operator==(const MaskRect&, const MaskRect&) = default;
};

struct MaskShape {
  // The default outline of a mask layer: a circle at the centre, radius 0.5.
  std::variant<MaskCircle, MaskEllipse, MaskRect> shape{MaskCircle{}};

  // Negative inside, zero on the outline, positive outside. Exact for the
  // circle and the rounded rectangle; for the ellipse the normalised radius
  // minus 1 scaled by the smaller semi-axis (semi-axes raised to at least
  // the float epsilon).
  float signed_distance(float x, float y) const;

  // The parameters t in (1e-6, 0.999999), ascending, at which the segment
  // a + t (b - a) crosses the outline, written over `out` (its storage is
  // kept, so a warmed-up list never allocates). A tangent touch is no
  // crossing. The rectangle is searched on 32 sample intervals refined by
  // subdivision and bisection within a budget of 8192 steps.
  void boundary_crossings_into(float ax, float ay, float bx, float by, std::vector<float>& out) const;
  std::vector<float> boundary_crossings(float ax, float ay, float bx, float by) const;

  // The corner radius a rectangle of half extents hw, hh can hold:
  // clamp(c, 0, max(0, min(hw, hh))); a NaN extent gives way to the other,
  // a NaN radius stays NaN.
  static float clamped_corner_radius(float hw, float hh, float c);

  friend bool operator==(const MaskShape&, const MaskShape&) = default;
};

// The parameters t in (1e-6, 0.999999), ascending, at which the segment from
// a to b (both relative to the circle's centre) meets the circle of
// `radius`, appended to `out`.
void circle_unit_crossings(std::array<float, 2> a, std::array<float, 2> b, float radius,
                           std::vector<float>& out);

// Which side of the outline a mask keeps.
enum class MaskMode : std::uint8_t { KeepInside = 0, KeepOutside = 1 };
inline constexpr std::array<std::string_view, 3> kMaskShapeNames = {"Circle", "Ellipse", "Rect"};
inline constexpr std::array<std::string_view, 2> kMaskModeNames = {"KeepInside", "KeepOutside"};

// JSON: {"Circle": {"cx", "cy", "r"}}, {"Ellipse": {"cx", "cy", "rx", "ry",
// "rotation"}} or {"Rect": {"cx", "cy", "hw", "hh", "rotation",
// "corner_radius"}}; every member required (or the array form of the
// members). The mode is its name.
json::Status read_json(json::Reader& r, json::Node v, MaskShape& out);
json::Status read_json(json::Reader& r, json::Node v, MaskMode& out);
void write_json(json::Writer& w, const MaskShape& v);
void write_json(json::Writer& w, MaskMode v);

}  // namespace quorvexia::engine::clip
