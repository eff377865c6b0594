// A mask layer cutting the picture drawn by the layers before it: strokes
// cut where they cross the outline, points dimmed toward a feathered edge,
// whatever lies on the removed side dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/clip/mask.hpp"
#include "engine/frame/frame.hpp"

namespace quorvexia::engine::clip_handler {

// The mask of one visible mask layer as composition hands it over: this
// tick's outline (after overrides and modulation), the soft edge's width in
// frame units, the layer's opacity and the kept side.
struct MaskEntry {
  clip::MaskShape shape;
  float feather = 0.0f;
  float opacity = 1.0f;
  clip::MaskMode mode = clip::MaskMode::KeepInside;
  friend bool operator==(const MaskEntry&, const MaskEntry&) = default;
};

// Storage apply_mask reuses from call to call, so that cutting the same
// picture tick after tick stops allocating once it has grown. One per
// caller (the clip's composition, a per-laser pass); show thread only.
struct MaskScratch {
  struct WeightedPoint {
    PathPoint point;
    bool dark = false;
  };
  FrameGraph out;                                         // the previous input's segments, reused
  std::vector<PathPoint> run_points;                      // every kept run, one after another
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // [begin, end) into run_points
  std::vector<float> run_depths;                          // oriented distance of each run point
  std::vector<WeightedPoint> weighted;                    // one run, dimmed and feather-sampled
  std::vector<float> crossings;
  bool budget_warned = false;  // the point budget's warning was logged
};

// Cuts `frame` in place with the mask. Nothing changes when the opacity is
// at most 1e-4 or an extent of the outline is zero or negative. Otherwise
// authored runs keep their length (points on the removed side or too dim
// become blanked), single points are dimmed or dropped, strokes are cut into
// the pieces that stay lit (a stroke of one point disappears). The feather
// samples the soft edge about every eighth of its width; those added points
// never take the frame past `point_budget` (the frame point budget by
// default): beyond it an edge keeps its ends only, with one warning per
// scratch.
void apply_mask(FrameGraph& frame, const MaskEntry& mask, MaskScratch& scratch);
void apply_mask(FrameGraph& frame, const MaskEntry& mask, MaskScratch& scratch, std::size_t point_budget);
void apply_mask(FrameGraph& frame, const MaskEntry& mask);

}  // namespace quorvexia::engine::clip_handler
