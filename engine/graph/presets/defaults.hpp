// The refresh that writes a simple layer's current settings into the preset
// graph that renders it: colour spaces, phasor tempo sync, waveforms, the
// parameters of the modulators' nodes, the dotter's corner mode and the
// duplicator's mirror mode; every bound input's base value; macro values;
// the shape's integer inputs and the colour fade. It never adds or removes
// nodes or wires. Runs every tick for every kept preset: a refresh that
// changes nothing writes nothing and allocates nothing, so a node list
// shared with a snapshot stays shared.
#pragma once

#include "engine/graph/presets/view.hpp"

namespace quorvexia::engine::graph {

void update_simple_graph_defaults(PresetGraph& preset, const SimpleLayerView& view,
                                  const clip::ClipModulationState& modulation,
                                  const MacroValueMap& macro_values, float color_fade_ends);

// Sets the bound input's default to value + offset on the first node with
// the binding's stable id (its wire, if any, stays); nothing when that node
// or input does not exist.
void set_base_value(NodeGraph& graph, const BaseValueInput& binding, float value);

}  // namespace quorvexia::engine::graph
