// A row of level bars drawn as one skyline outline, straight or bent into a
// ring, one-sided or mirrored, resampled evenly by length.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/frame/frame.hpp"

namespace quorvexia::engine::graph {

struct SpectrumBarsParams {
  float scale_x = 0.5f;        // half-width of the row / horizontal radius factor of the ring, 0..1
  float scale_y = 0.5f;        // half-height of the row / vertical radius factor of the ring, 0..1
  float notch_depth = 0.03f;   // how far a notch reaches below the lower neighbour, in levels, 0..1
  float notch_width = 0.3f;    // notch width as a share of one bar, 0..0.9
  float inner_radius = 0.35f;  // radius of the ring's base circle, 0.2..0.95
  bool mirror = false;         // bars grow both ways
  bool circular = false;       // the row is bent into a ring
};

// A point of an outline in row units: u runs 0..1 along the row (or once
// clockwise round the ring from the top), v is the signed level.
struct RowPoint {
  float u = 0.0f;
  float v = 0.0f;
  bool operator==(const RowPoint&) const = default;
};

// The working description of one row of bars, with the limits applied.
struct Skyline {
  std::vector<float> levels;
  SpectrumBarsParams params;
  float ring_span = 1.0f;     // K: level 1 in ring radius units
  float height_scale = 0.0f;  // S: frame length of a full bar
  float half_notch = 0.0f;    // half-width of a notch in row units

  // The passage from a bar of level l to one of level r at position u: a
  // straight step (two points) or a notch (six points).
  std::vector<RowPoint> boundary(float l, float r, float u, float sign) const;
  // The same passage written into `room`; the points are its first ones.
  std::span<const RowPoint> boundary_into(float l, float r, float u, float sign,
                                          std::array<RowPoint, 6>& room) const;
  // The top edge of all bars, left to right, levels times the sign,
  // appended to `out`.
  void side_into(bool ring, float sign, std::vector<RowPoint>& out) const;
};

// Levels are taken as 0..1 (not finite: 0). An empty level list, or an
// outline shorter than 1e-5, gives no strokes. Never fails.
std::vector<Stroke> generate_spectrum_bars(std::span<const float> levels, const SpectrumBarsParams& params,
                                           clip::ResolutionSetting resolution);
// The same strokes written over `out` as its only segments, reusing its
// segments and their point storage.
void generate_spectrum_bars_into(std::span<const float> levels, const SpectrumBarsParams& params,
                                 clip::ResolutionSetting resolution, FrameGraph& out);

}  // namespace quorvexia::engine::graph
