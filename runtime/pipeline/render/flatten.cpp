// Flattening a frame of segments into one point list, written straight into
// the caller's list: no stroke copies and no intermediate flat list.
#include "runtime/pipeline/render/flatten.hpp"

#include <memory>
#include <optional>
#include <variant>

#include "engine/frame/authored.hpp"

namespace quorvexia::runtime::tick_render {

namespace {

using engine::vectorizer::Point;

// Emits strokes as the frame layer's flattener would: a blank where the beam
// enters a stroke that has any stroke before it, the stroke's points in its
// colours, and a blank where it leaves a stroke that has any after it. The
// leaving blank waits until a further stroke (even an empty one) shows up.
class Flattener {
 public:
  explicit Flattener(std::vector<Point>& out) : out_(out) {}

  void stroke(std::span<const engine::PathPoint> points) {
    if (pending_) out_.push_back(*pending_);
    pending_.reset();
    const bool first = strokes_ == 0;
    ++strokes_;
    if (points.empty()) return;
    if (!first) out_.push_back(blank(points.front()));
    for (const engine::PathPoint& p : points) {
      Point out = Point::at(p.x, p.y);
      out.has_color = 1;
      out.r = p.r;
      out.g = p.g;
      out.b = p.b;
      out_.push_back(out);
    }
    pending_ = blank(points.back());
  }

 private:
  static Point blank(const engine::PathPoint& at) {
    Point p = Point::at(at.x, at.y);
    p.blank = 1;
    return p;
  }

  std::vector<Point>& out_;
  std::size_t strokes_ = 0;
  std::optional<Point> pending_;
};

}  // namespace

void flatten_segments_into(std::span<const engine::FrameSegment> frame, std::vector<Point>& out) {
  out.clear();
  std::size_t total = 0;
  for (const engine::FrameSegment& segment : frame) {
    if (const auto* stroke = std::get_if<engine::Stroke>(&segment.value))
      total += stroke->points.size() + 2;
    else if (const auto* run = std::get_if<engine::FrameSegment::Authored>(&segment.value))
      total += run->points.size() * 3;
    else
      total += 3;
  }
  out.reserve(total);
  Flattener flat(out);
  for (const engine::FrameSegment& segment : frame) {
    if (const auto* stroke = std::get_if<engine::Stroke>(&segment.value)) {
      flat.stroke(stroke->points);
    } else if (const auto* run = std::get_if<engine::FrameSegment::Authored>(&segment.value)) {
      for (const engine::Stroke& s : engine::convert_authored_to_path_frame(run->points))
        flat.stroke(s.points);
    } else {
      const auto& p = std::get<engine::FrameSegment::Point>(segment.value);
      const engine::PathPoint one{p.x, p.y, 0.0f, p.r, p.g, p.b};
      flat.stroke(std::span<const engine::PathPoint>(&one, 1));
    }
  }
}

engine::vectorizer::PointFrame flatten_segments_to_point_frame(std::span<const engine::FrameSegment> frame) {
  auto points = std::make_shared<std::vector<Point>>();
  flatten_segments_into(frame, *points);
  return engine::vectorizer::PointFrame(std::move(points));
}

}  // namespace quorvexia::runtime::tick_render
