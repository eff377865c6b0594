// Flattening a frame of segments through the frame layer's own flattener.
#include "runtime/pipeline/render/flatten.hpp"

#include <variant>

#include "engine/frame/authored.hpp"
#include "engine/frame/path_order.hpp"

namespace quorvexia::runtime::tick_render {

engine::vectorizer::PointFrame flatten_segments_to_point_frame(std::span<const engine::FrameSegment> frame) {
  engine::PathFrame strokes;
  strokes.reserve(frame.size());
  for (const engine::FrameSegment& segment : frame) {
    if (const auto* stroke = std::get_if<engine::Stroke>(&segment.value)) {
      strokes.push_back(*stroke);
    } else if (const auto* run = std::get_if<engine::FrameSegment::Authored>(&segment.value)) {
      for (engine::Stroke& s : engine::convert_authored_to_path_frame(run->points))
        strokes.push_back(std::move(s));
    } else {
      const auto& p = std::get<engine::FrameSegment::Point>(segment.value);
      strokes.push_back(engine::Stroke{{engine::PathPoint{p.x, p.y, 0.0f, p.r, p.g, p.b}}, false, false});
    }
  }
  const std::vector<engine::FlatPoint> flat = engine::flatten_paths_with_blanking(strokes);
  auto points = std::make_shared<std::vector<engine::vectorizer::Point>>();
  points->reserve(flat.size());
  for (const engine::FlatPoint& p : flat) {
    engine::vectorizer::Point out = engine::vectorizer::Point::at(p.x, p.y);
    if (p.colour) {
      out.has_color = 1;
      out.r = p.colour->r;
      out.g = p.colour->g;
      out.b = p.colour->b;
    }
    out.blank = p.blank ? 1 : 0;
    points->push_back(out);
  }
  return engine::vectorizer::PointFrame(std::move(points));
}

}  // namespace quorvexia::runtime::tick_render
