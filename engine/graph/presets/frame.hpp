// The expansion of one simple layer's settings into its preset graph: the
// source node for the layer's input mode, the nodes of the clip's
// modulators, a modulation chain for every parameter a routing drives, and
// the blocks after the source (colour, camera, dotter, duplicator, output).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/layer_color.hpp"
#include "engine/clip/layer_transforms.hpp"
#include "engine/clip/lissajous.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/graph/presets/preset_graph.hpp"

namespace quorvexia::engine::graph {

// `lissajous`: the layer's own settings, or for a layer without them three
// default axis oscillators at resolution high. `apply_color`: whether the
// frame modes get a colour block (the lissajous mode always does). Without
// shape settings the Shape mode draws a circle of scale 0.5.
PresetGraph build_frame_mode_preset_with_shape(clip::InputMode mode, const clip::LayerColor& color,
                                               const clip::LissajousSettings& lissajous,
                                               const clip::Camera& camera, const clip::Dotter& dotter,
                                               float color_fade_ends, const clip::Duplicator& duplicator,
                                               const clip::OutputTransform& output,
                                               const clip::ClipModulationState& modulation,
                                               std::uint64_t layer_id, bool apply_color,
                                               const std::optional<clip::ShapeSettings>& shape);

}  // namespace quorvexia::engine::graph
