// Clip frame composition.
#include "engine/clip_handler/compose.hpp"

#include <cmath>
#include <iterator>
#include <limits>

#include "engine/graph/ops/duplicator.hpp"

namespace quorvexia::engine::clip_handler {

bool fully_opaque(float opacity) { return std::abs(opacity - 1.0f) < std::numeric_limits<float>::epsilon(); }

std::uint8_t dim_channel(std::uint8_t c, float opacity) {
  const float v = std::round(static_cast<float>(c) * opacity);
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

void dim_segment(FrameSegment& segment, float opacity) {
  std::visit(
      [&](auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Stroke>) {
          for (PathPoint& p : s.points) {
            p.r = dim_channel(p.r, opacity);
            p.g = dim_channel(p.g, opacity);
            p.b = dim_channel(p.b, opacity);
          }
        } else if constexpr (std::is_same_v<S, FrameSegment::Authored>) {
          for (AuthoredPoint& p : s.points) {
            if (p.blanked) continue;
            p.r = dim_channel(p.r, opacity);
            p.g = dim_channel(p.g, opacity);
            p.b = dim_channel(p.b, opacity);
          }
        } else {
          s.r = dim_channel(s.r, opacity);
          s.g = dim_channel(s.g, opacity);
          s.b = dim_channel(s.b, opacity);
        }
      },
      segment.value);
}

Composition::Composition(MaskScratch& scratch, FrameGraph& spare, FrameGraph& out)
    : scratch_(scratch), spare_(spare), frame_(out) {
  // The first segment of the earlier frame is the first one taken again.
  spare_.insert(spare_.end(), std::make_move_iterator(frame_.rbegin()),
                std::make_move_iterator(frame_.rend()));
  frame_.clear();
}

void Composition::add_mask(const MaskEntry& mask) { apply_mask(frame_, mask, scratch_); }

void Composition::add_layer(const FrameGraph& segments, float opacity) {
  const std::size_t start = frame_.size();
  for (const FrameSegment& segment : segments) {
    if (spare_.empty()) {
      frame_.push_back(segment);
      continue;
    }
    frame_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    // Copy-assignment keeps the point storage when the kinds match.
    frame_.back() = segment;
  }
  if (!fully_opaque(opacity))
    for (std::size_t i = start; i < frame_.size(); ++i) dim_segment(frame_[i], opacity);
  layer_added_ = true;
}

bool Composition::finish(bool* budget_warned) {
  if (!layer_added_) return false;
  graph::enforce_frame_point_budget(frame_, graph::kFramePointBudget, budget_warned);
  return true;
}

}  // namespace quorvexia::engine::clip_handler
