// Frame-to-frame stabilisation of traced strokes: each stroke of a new frame
// is recognised as the continuation of a stroke of the previous frame, turned
// and rotated to run like it, and kept in the previous drawing order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine::vectorizer {

inline constexpr std::size_t kLandmarks = 16;

struct StrokeSignature {
  std::array<float, 2> centroid{};
  float min_x = 0.0f;
  float min_y = 0.0f;
  float max_x = 0.0f;
  float max_y = 0.0f;
  float diagonal = 0.0f;
  float length = 0.0f;
  float area = 0.0f;  // signed; 0 for an open stroke
  std::array<std::array<float, 2>, kLandmarks> landmarks{};
  std::array<float, 2> first_point{};
  bool closed = false;
};

// Nothing when the stroke has fewer than 2 points, a non-finite coordinate or
// no length.
std::optional<StrokeSignature> build_signature(const Stroke& stroke);

float landmark_rms(const StrokeSignature& a, const StrokeSignature& b, bool reversed, std::size_t shift);

// Memory of the frame last returned: one signature per stroke, in order.
using TemporalMemory = std::vector<StrokeSignature>;

// Aligns `strokes` with the remembered frame and remembers the result.
PathFrame stabilize_strokes(PathFrame strokes, TemporalMemory& memory);

}  // namespace quorvexia::engine::vectorizer
