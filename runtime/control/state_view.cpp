// The control view's look-ups: linear scans of the show's lists.

#include "runtime/control/state_view.hpp"

namespace quorvexia::runtime {

const engine::clip::Clip* ControlStateView::find_clip(std::uint64_t id) const {
  for (const auto& c : clips) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const engine::clip::Clip* ControlStateView::selected_clip() const {
  return selected_clip_id ? find_clip(*selected_clip_id) : nullptr;
}

const output_group::OutputGroup* ControlStateView::find_group(std::uint32_t id) const {
  for (const auto& g : output_groups) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

std::optional<ClipLayerRef> ControlStateView::resolve_selected() const {
  const auto* clip = selected_clip();
  if (!clip || !selected_layer_id || !clip->layers.find(*selected_layer_id)) return std::nullopt;
  return ClipLayerRef{clip, clip->id, *selected_layer_id};
}

std::optional<ClipLayerRef> ControlStateView::resolve_layer_by_index(std::uint64_t index) const {
  const auto* clip = selected_clip();
  if (!clip || index >= clip->layers.size()) return std::nullopt;
  return ClipLayerRef{clip, clip->id, clip->layers[index].id};
}

}  // namespace quorvexia::runtime
