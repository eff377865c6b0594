#pragma once

// Dotter: turns the lines of a frame into single-point dots, a given total
// shared out over the strokes by length, evenly spaced or anchored on the
// corners, shifted along the paths by a phase, with the lines optionally
// mixed back in underneath, dimmed.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/colorize.hpp"

namespace quorvexia::engine::graph {

struct DotterParams {
  std::optional<ColorArg> color;  // absent: each dot keeps its path's colour
  float count = 0.0f;             // total dots, rounded and limited to 1..200
  float phase = 0.0f;             // shift along the paths, in dot spacings
  float path_mix = 0.0f;          // 0 dots only, 0.5 dots and full path, 1 path only
  float corner_threshold = 0.0f;  // degrees; limited to 5..170
  bool corner_mode = false;       // put a dot on every corner
};

// The output holds the input's single points, then the dots (single points,
// path by path along each path), then the dimmed strokes when the path mix
// shows them. Never fails; the same input always gives the same dots.
FrameGraph apply_dotter(const FrameGraph& frame, const DotterParams& params);
// The same written over `out` (never `frame` itself), reusing its storage.
void apply_dotter_into(const FrameGraph& frame, const DotterParams& params, FrameGraph& out);

// At most n positions along a path of length `length`, spaced length / n
// apart and offset by phase spacings, in increasing order. A closed path
// wraps the positions round; an open one never places a dot past its end.
std::vector<float> compute_uniform_dot_positions(std::size_t n, bool closed, float length, float phase);
// The same written over `out`, its capacity kept.
void compute_uniform_dot_positions_into(std::size_t n, bool closed, float length, float phase,
                                        std::vector<float>& out);

}  // namespace quorvexia::engine::graph
