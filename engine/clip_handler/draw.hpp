// Rendering drawings into stroke frames within their point share: the
// per-node caches that let an unchanged drawing cost nothing, the explode
// push away from the drawing's mean centroid, and the live pencil stroke the
// draw editor streams before it is committed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/clip/draw_document.hpp"
#include "engine/clip_handler/draw_budget.hpp"
#include "engine/frame/frame.hpp"

namespace quorvexia::engine::clip_handler {

using SharedFrameGraph = std::shared_ptr<const FrameGraph>;

struct ProvisionalStroke {
  std::vector<clip::Point2> points;
  std::array<std::uint8_t, 3> color{255, 255, 255};
  bool is_black() const { return color[0] == 0 && color[1] == 0 && color[2] == 0; }
};

// How long a provisional stroke stays without being sent again.
inline constexpr double kProvisionalTimeoutSeconds = 0.25;

// The layer's live pencil stroke with its target (none: the layer's own
// drawing; else a draw node's stable id) and a revision that grows on every
// change.
struct ProvisionalState {
  std::optional<ProvisionalStroke> stroke;
  std::optional<std::uint64_t> target;
  std::uint64_t revision = 0;
  bool updated = false;
  double last_update_seconds = 0.0;

  // Stores an accepted stroke; a refused one (or none) clears the state.
  void set(std::optional<std::uint64_t> new_target, std::optional<ProvisionalStroke> new_stroke,
           bool accepted);
  // Per tick: records the time of an update, drops a stroke not refreshed
  // for more than 0.25 s.
  void tick(double now_seconds);
};

struct DrawRenderCache {
  bool with_provisional = false;
  std::uint64_t provisional_revision = 0;
  std::uint32_t budget = 0;
  std::uint32_t provisional_budget = 0;
  float explode = 0.0f;  // raw input value, compared bit for bit
  SharedFrameGraph frame;
};

struct DrawNodeCacheEntry {
  std::optional<clip::DrawDocument> document;
  DrawCentroids centroids;
  DrawWeight weight;
  std::optional<DrawRenderCache> render;
};

class DrawNodeCaches {
 public:
  // The node's entry, recomputed when its document changed, appeared or
  // went away.
  DrawNodeCacheEntry& entry(std::uint64_t node_id, const std::optional<clip::DrawDocument>& document,
                            std::span<const clip::DrawObject> objects);
  void erase(std::uint64_t node_id) { entries_.erase(node_id); }
  // Drops the entries of nodes without a document of their own: they draw
  // the layer's objects, which changed.
  void erase_layer_drawings();
  // Keeps the entries whose node id passes `keep`.
  template <class Keep>
  void retain(Keep&& keep) {
    std::erase_if(entries_, [&](const auto& e) { return !keep(e.first); });
  }
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::uint64_t, DrawNodeCacheEntry> entries_;
};

struct DrawRenderRequest {
  std::uint32_t budget = 0;
  std::uint32_t provisional_budget = 0;
  float explode = 0.0f;
  // The stroke being drawn, when it takes part in this drawing.
  const ProvisionalStroke* provisional = nullptr;
  std::uint64_t provisional_revision = 0;
};

// The drawing as strokes: reuses the entry's cached frame when nothing that
// shapes it changed, else renders and caches a new one.
SharedFrameGraph render_drawing(DrawNodeCacheEntry& entry, std::span<const clip::DrawObject> objects,
                                const DrawRenderRequest& request);

}  // namespace quorvexia::engine::clip_handler
