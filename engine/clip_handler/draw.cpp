// Drawing rendering with its caches, and the provisional stroke's state.
#include "engine/clip_handler/draw.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/vectorizer/simplify.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

float points_length(std::span<const vectorizer::Point> pts) {
  float length = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    length += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  }
  return length;
}

Stroke stroke_of(std::span<const vectorizer::Point> pts, clip::Point2 offset,
                 std::array<std::uint8_t, 3> color) {
  Stroke s;
  s.points.reserve(pts.size());
  for (const vectorizer::Point& p : pts) {
    s.points.push_back(PathPoint{p.x + offset[0], p.y + offset[1], 0.0f, color[0], color[1], color[2]});
  }
  return s;
}

// At most `limit` points of the polyline, simplified to fit.
void reduce_to(std::span<const vectorizer::Point> pts, std::uint32_t limit,
               vectorizer::SimplifyScratch& scratch, std::vector<vectorizer::Point>& out) {
  vectorizer::simplify_to_count_into(pts, limit, scratch, out);
  if (out.size() > limit) {
    out.resize(limit);
  }
}

}  // namespace

void ProvisionalState::set(std::optional<std::uint64_t> new_target,
                           std::optional<ProvisionalStroke> new_stroke, bool accepted) {
  ++revision;
  if (new_stroke && accepted) {
    stroke = std::move(new_stroke);
    target = new_target;
    updated = true;
    return;
  }
  stroke.reset();
  target.reset();
}

void ProvisionalState::tick(double now_seconds) {
  if (updated) {
    last_update_seconds = now_seconds;
    updated = false;
  }
  if (stroke && now_seconds - last_update_seconds > kProvisionalTimeoutSeconds) {
    stroke.reset();
    target.reset();
    ++revision;
  }
}

DrawNodeCacheEntry& DrawNodeCaches::entry(std::uint64_t node_id,
                                          const std::optional<clip::DrawDocument>& document,
                                          std::span<const clip::DrawObject> objects) {
  auto it = entries_.find(node_id);
  if (it != entries_.end()) {
    DrawNodeCacheEntry& e = it->second;
    if (e.document && document && *e.document == *document) {
      if (!e.document->shares_with(*document)) {
        e.document = document;
      }
      return e;
    }
    if (!e.document && !document) {
      return e;
    }
  } else {
    it = entries_.emplace(node_id, DrawNodeCacheEntry{}).first;
  }
  DrawNodeCacheEntry& e = it->second;
  e.document = document;
  e.centroids = DrawCentroids::of(objects);
  e.weight = draw_weight(objects);
  e.render.reset();
  return e;
}

SharedFrameGraph render_drawing(DrawNodeCacheEntry& entry, std::span<const clip::DrawObject> objects,
                                const DrawRenderRequest& request) {
  const bool with_provisional = request.provisional != nullptr;
  if (entry.render) {
    const DrawRenderCache& r = *entry.render;
    if (r.budget == request.budget && r.provisional_budget == request.provisional_budget &&
        std::bit_cast<std::uint32_t>(r.explode) == std::bit_cast<std::uint32_t>(request.explode) &&
        r.with_provisional == with_provisional &&
        (!with_provisional || r.provisional_revision == request.provisional_revision)) {
      return r.frame;
    }
  }
  const float amount = std::isfinite(request.explode) ? std::clamp(request.explode, 0.0f, 0.5f) : 0.0f;
  FrameGraph frame;
  vectorizer::SimplifyScratch scratch;
  std::vector<vectorizer::Point> reduced;
  const VisibleObjects visible = visible_objects(objects);
  if (request.budget > 0 && !visible.polylines.empty()) {
    const std::vector<std::uint32_t> shares =
        allocate_budget(visible.lengths, visible.min_points, request.budget);
    for (std::size_t i = 0; i < visible.polylines.size(); ++i) {
      const std::uint32_t share = shares[i];
      if (share == 0) {
        continue;
      }
      reduce_to(visible.polylines[i].points, share, scratch, reduced);
      if (reduced.empty() || (reduced.size() >= 2 && points_length(reduced) < 0.001f)) {
        continue;
      }
      const std::size_t index = visible.polylines[i].object_index;
      clip::Point2 offset{0.0f, 0.0f};
      if (amount > 0.0f && index < entry.centroids.centroids.size() && entry.centroids.centroids[index]) {
        const clip::Point2 c = *entry.centroids.centroids[index];
        const float dx = c[0] - entry.centroids.mean[0];
        const float dy = c[1] - entry.centroids.mean[1];
        const float len = std::hypot(dx, dy);
        if (len > 1.1920929e-7f) {
          offset = {dx * amount / len, dy * amount / len};
        }
      }
      frame.push_back(FrameSegment{stroke_of(reduced, offset, objects[index].color)});
    }
  }
  if (with_provisional && request.provisional_budget > 0 && request.provisional->points.size() >= 2) {
    std::vector<vectorizer::Point> clamped;
    clamped.reserve(request.provisional->points.size());
    for (const clip::Point2& p : request.provisional->points) {
      clamped.push_back(vectorizer::Point::at(std::clamp(p[0], -1.0f, 1.0f), std::clamp(p[1], -1.0f, 1.0f)));
    }
    std::vector<vectorizer::Point> simplified;
    vectorizer::rdp_simplify_into(clamped, scratch, simplified, 0.01f);
    reduce_to(simplified, request.provisional_budget, scratch, reduced);
    if (reduced.size() > 1 && points_length(reduced) >= 0.001f) {
      frame.push_back(FrameSegment{stroke_of(reduced, {0.0f, 0.0f}, request.provisional->color)});
    }
  }
  auto shared = std::make_shared<const FrameGraph>(std::move(frame));
  entry.render = DrawRenderCache{with_provisional, request.provisional_revision,
                                 request.budget,   request.provisional_budget,
                                 request.explode,  shared};
  return shared;
}

void DrawNodeCaches::erase_layer_drawings() {
  std::erase_if(entries_, [](const auto& e) { return !e.second.document.has_value(); });
}

}  // namespace quorvexia::engine::clip_handler
