// Cutting worthwhile dark stretches out of mapped paths: a dark stretch that
// would take at least twice as long to sweep at drawing speed as the blanked
// transition replacing it (and at least 1 ms) is cut out, and the lit parts
// become separate pieces. Closed loops are opened at their longest such
// stretch. Short dark stretches stay and are drawn dark.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/frame/stroke_store.hpp"
#include "engine/laser/laser.hpp"
#include "engine/pipeline/output/conversion/color_transform.hpp"
#include "engine/pipeline/output/conversion/transition_settings.hpp"

namespace quorvexia::engine::pipeline {

class DarkRuns {
 public:
  // `dark` and `indices` are working lists lent by the caller, so that they
  // keep their storage from frame to frame. Pieces and copies take their
  // point lists from `store` when one is given.
  DarkRuns(const laser::Laser& laser, const TransitionSettings& transition, const FrameColorTransform& color,
           float brightness, float scan_speed, std::vector<std::uint8_t>& dark,
           std::vector<std::size_t>& indices, StrokeStore* store = nullptr)
      : laser_(laser),
        transition_(transition),
        color_(color),
        brightness_(brightness),
        scan_speed_(scan_speed),
        dark_(dark),
        indices_(indices),
        store_(store) {}

  // Appends the stroke, its lit pieces, or nothing (all dark) to `out`.
  void push_lit(const Stroke& stroke, PathFrame& out);
  // The same, keeping the stroke itself when it is appended whole (its
  // point list goes back to the store when it is not).
  void push_lit(Stroke&& stroke, PathFrame& out);

  // Whether a point comes out dark on this laser at this brightness.
  bool is_dark(const PathPoint& p) const;

 private:
  // Appends the lit pieces of a stroke to `out`; true when the stroke is
  // to be appended whole instead.
  bool cut(const Stroke& stroke, PathFrame& out);
  void push_split(const Stroke& stroke, std::span<const std::size_t> indices, PathFrame& out) const;
  // Sweep length of the dark run over indices[first..=last], and whether it is worth cutting.
  bool worth_cutting(const Stroke& stroke, std::span<const std::size_t> run, double& length) const;

  const laser::Laser& laser_;
  const TransitionSettings& transition_;
  const FrameColorTransform& color_;
  float brightness_;
  float scan_speed_;
  std::vector<std::uint8_t>& dark_;
  std::vector<std::size_t>& indices_;
  StrokeStore* store_;
};

// Appends the piece made of the points at `indices` (first flag set, second
// copied), unless there are fewer than 2; its point list is taken from
// `store` when one is given.
void push_piece(const Stroke& stroke, std::span<const std::size_t> indices, PathFrame& out,
                StrokeStore* store = nullptr);

}  // namespace quorvexia::engine::pipeline
