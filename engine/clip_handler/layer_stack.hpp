// The layers of a playing clip: one slot per layer in the clip's order, each
// holding an ordinary layer's runtime or a mask layer's configured and
// per-tick mask, and the clip's shared modulation state and control
// snapshots. A sync brings the slots up to date with an edited clip while
// keeping every layer's runtime state whose id survives the edit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/clip/model/layer.hpp"
#include "engine/clip_handler/layer/handler.hpp"
#include "engine/clip_handler/mask_modulation.hpp"

namespace quorvexia::engine::clip_handler {

struct LayerSlot {
  std::optional<LayerHandler> handler;  // absent for a mask layer
  std::vector<MaskWrite> mask_writes;   // automation writes of a mask layer, sorted
  std::optional<MaskModulator> mask_modulator;
  std::optional<clip::MaskLayer> mask;       // the configured mask of a mask layer
  std::optional<clip::MaskLayer> tick_mask;  // with this tick's overrides and modulation
  std::uint64_t layer_id = 0;
  float opacity = 1.0f;
  bool visible = true;

  bool is_mask() const { return mask.has_value(); }
};

struct LayerStack {
  std::vector<LayerSlot> slots;
  SharedModulation modulation = std::make_shared<const clip::ClipModulationState>();
  ControlSnapshots control_snapshots;
  std::uint64_t clip_id = 0;
  bool background = false;

  void sync(std::uint64_t clip_id, std::span<const clip::Layer> layers, SharedModulation modulation);
};

}  // namespace quorvexia::engine::clip_handler
