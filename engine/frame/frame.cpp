#include "engine/frame/frame.hpp"

#include <cmath>
#include <utility>

#include "engine/frame/authored.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine {

bool Stroke::is_closed() const {
  if (trimmed || points.size() < 2) return false;
  const PathPoint& first = points.front();
  const PathPoint& last = points.back();
  const float dx = first.x - last.x;
  const float dy = first.y - last.y;
  return dx * dx + dy * dy < 1e-6f;
}

std::uint8_t quantise_received_channel(float c) { return color_channel_u8(c * 255.0f); }

PathFrame frame_graph_to_path_frame(const FrameGraph& graph) {
  PathFrame frame;
  frame.reserve(graph.size());
  frame_graph_to_path_frame_into(graph, frame);
  return frame;
}

void frame_graph_to_path_frame_into(const FrameGraph& graph, PathFrame& out) {
  std::size_t used = 0;
  for (const FrameSegment& segment : graph) {
    if (const auto* stroke = std::get_if<Stroke>(&segment.value)) {
      // Copy-assignment keeps the target's point storage when it is large
      // enough.
      reuse_stroke(out, used) = *stroke;
    } else if (const auto* run = std::get_if<FrameSegment::Authored>(&segment.value)) {
      append_authored_strokes(run->points, out, used);
    } else {
      const auto& p = std::get<FrameSegment::Point>(segment.value);
      reuse_stroke(out, used).points.push_back(PathPoint{p.x, p.y, 0.0f, p.r, p.g, p.b});
    }
  }
  out.resize(used);
}

Stroke& reuse_stroke(PathFrame& out, std::size_t& used) {
  if (used == out.size()) {
    ++used;
    return out.emplace_back();
  }
  Stroke& s = out[used++];
  s.points.clear();
  s.trimmed = false;
  s.preordered = false;
  return s;
}

FrameGraph received_points_to_frame_graph(std::vector<ReceivedPoint> points) {
  FrameSegment::Authored run;
  run.points.reserve(points.size());
  for (const ReceivedPoint& p : points) {
    run.points.push_back(AuthoredPoint{p.x, p.y, quantise_received_channel(p.r),
                                       quantise_received_channel(p.g), quantise_received_channel(p.b),
                                       false});
  }
  FrameGraph graph;
  graph.push_back(FrameSegment{std::move(run)});
  return graph;
}

FrameGraph received_points_to_path_frame_graph(std::vector<ReceivedPoint> points) {
  FrameGraph graph;
  Stroke current;
  for (const ReceivedPoint& p : points) {
    // The float channels decide darkness, so a barely lit point stays lit
    // even when it quantises to black. NaN channels count as lit.
    if (p.r <= 0.0f && p.g <= 0.0f && p.b <= 0.0f) {
      if (!current.points.empty()) {
        graph.push_back(FrameSegment{std::move(current)});
        current = Stroke{};
      }
      continue;
    }
    current.points.push_back(PathPoint{p.x, p.y, 0.0f, quantise_received_channel(p.r),
                                       quantise_received_channel(p.g), quantise_received_channel(p.b)});
  }
  if (!current.points.empty()) graph.push_back(FrameSegment{std::move(current)});
  return graph;
}

}  // namespace quorvexia::engine
