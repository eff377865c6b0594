#pragma once

// Colorize: recolours every lit point of a frame with a target colour (its
// hue, optionally keeping the point's own brightness and saturation), fades
// open strokes in and out at their ends and mixes with the old colour.
// Also holds the plain colour argument the frame operations read.

#include <cstddef>
#include <span>
#include <variant>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine::graph {

// A colour with channels nominally 0..1.
struct RgbF {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;

  bool operator==(const RgbF&) const = default;
};

// A colour input as read for a frame: one colour standing for `count`
// points, or one colour per point.
struct ColorArg {
  struct Uniform {
    RgbF rgb;
    std::size_t count = 0;
  };
  std::variant<Uniform, std::span<const RgbF>> value;
};

// Recolours the frame in place and returns it. Points are counted over the
// frame in segment order (stroke points, single points and lit authored
// points); a point past the colour's count or list gets white. Blanked
// points, positions and flags are left alone. `fade_ends` (0..1) fades each
// open stroke over that fraction of half its length at both ends; `mix`
// (0..1) blends from the old colour (0) to the new one (1).
FrameGraph apply_colorize(FrameGraph frame, const ColorArg& color, bool preserve_brightness,
                          bool preserve_saturation, float fade_ends, float mix);

}  // namespace quorvexia::engine::graph
