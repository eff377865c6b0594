// Layer stack synchronisation.
#include "engine/clip_handler/layer_stack.hpp"

#include <algorithm>
#include <utility>

namespace quorvexia::engine::clip_handler {

namespace {

const clip::MaskLayer* mask_of(const clip::Layer& layer) {
  return std::get_if<clip::MaskLayer>(&layer.content.variant());
}

}  // namespace

void LayerStack::sync(std::uint64_t id, std::span<const clip::Layer> layers, SharedModulation next) {
  clip_id = id;
  modulation = std::move(next);

  const auto position = [&](std::uint64_t layer_id) {
    for (std::size_t i = 0; i < layers.size(); ++i)
      if (layers[i].id == layer_id) return i;
    return layers.size();
  };
  std::erase_if(slots, [&](const LayerSlot& s) { return position(s.layer_id) == layers.size(); });

  for (const clip::Layer& layer : layers) {
    auto slot =
        std::find_if(slots.begin(), slots.end(), [&](const LayerSlot& s) { return s.layer_id == layer.id; });
    if (slot != slots.end()) {
      slot->visible = layer.visible;
      slot->opacity = layer.opacity;
      if (const clip::MaskLayer* m = mask_of(layer)) {
        slot->handler.reset();
        slot->mask = *m;
      } else {
        slot->mask.reset();
        slot->mask_modulator.reset();
        slot->tick_mask.reset();
        if (!slot->handler)
          slot->handler.emplace(
              LayerHandler::with_loading(layer.id, clip_id, layer.content, modulation, background));
        else
          slot->handler->update(layer.content, modulation);
      }
      continue;
    }
    LayerSlot fresh;
    fresh.layer_id = layer.id;
    fresh.visible = layer.visible;
    fresh.opacity = layer.opacity;
    if (const clip::MaskLayer* m = mask_of(layer))
      fresh.mask = *m;
    else
      fresh.handler.emplace(
          LayerHandler::with_loading(layer.id, clip_id, layer.content, modulation, background));
    slots.push_back(std::move(fresh));
  }

  std::stable_sort(slots.begin(), slots.end(), [&](const LayerSlot& a, const LayerSlot& b) {
    return position(a.layer_id) < position(b.layer_id);
  });
}

}  // namespace quorvexia::engine::clip_handler
