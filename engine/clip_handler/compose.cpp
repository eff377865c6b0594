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

void Composition::add_mask(const MaskEntry& mask) { apply_mask(frame_, mask, scratch_); }

void Composition::add_layer(const FrameGraph& segments, float opacity) {
  const std::size_t start = frame_.size();
  frame_.insert(frame_.end(), segments.begin(), segments.end());
  if (!fully_opaque(opacity))
    for (std::size_t i = start; i < frame_.size(); ++i) dim_segment(frame_[i], opacity);
  layer_added_ = true;
}

void Composition::add_layer(FrameGraph&& segments, float opacity) {
  if (!fully_opaque(opacity))
    for (FrameSegment& s : segments) dim_segment(s, opacity);
  if (frame_.empty())
    frame_ = std::move(segments);
  else
    frame_.insert(frame_.end(), std::make_move_iterator(segments.begin()),
                  std::make_move_iterator(segments.end()));
  layer_added_ = true;
}

std::optional<FrameGraph> Composition::finish(bool* budget_warned) {
  if (!layer_added_) return std::nullopt;
  graph::enforce_frame_point_budget(frame_, graph::kFramePointBudget, budget_warned);
  return std::move(frame_);
}

}  // namespace quorvexia::engine::clip_handler
