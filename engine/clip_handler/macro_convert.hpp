// When a simple layer becomes a node-graph layer, the macros that drove its
// parameters by owner and type are moved onto the node inputs that carry
// those parameters' base values in the new graph, their ranges converted
// into node units, so every macro keeps driving the same thing.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/clip/model/clip.hpp"
#include "engine/graph/presets/preset_graph.hpp"

namespace quorvexia::engine::clip_handler {

using BaseValueBindings = std::unordered_map<clip::ModulationTarget, graph::BaseValueInput>;

// Rewrites the clip's six macro links. `converted_layer_id` names the layer
// as its macro parameters do; new parameters carry `new_layer_id` (the same
// id when the conversion replaces the layer's content). Parameters of other
// layers, of modulators and of node inputs are left as they are; an
// all-layers parameter stays and gains node-input parameters for the
// converted layer unless one of that layer's own parameters already drives
// its target. Only the macro links change.
void remap_macros_to_converted_graph(clip::Clip& clip, std::uint64_t converted_layer_id,
                                     std::uint64_t new_layer_id, const BaseValueBindings& bindings);

}  // namespace quorvexia::engine::clip_handler
