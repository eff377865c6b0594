// Two questions about a modulation target in a clip: its current value in
// node-graph units (the starting value of a generated graph's input), and
// whether a routing may point at it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/clip/modulation/parameter.hpp"

namespace quorvexia::engine::clip {

struct ClipModulationState;
struct ComponentView;
enum class ComponentOwner : std::uint8_t;

namespace param_table {

// The layer component that holds an owner's parameters: a phasor belongs to
// its oscillator, dotter or shape. Modulator owners have none (Draw is
// answered).
ComponentOwner component_of(OwnerKind k);

// The target's value divided by its type's graph scale; a Draw value is
// brought into its range first. None when the target does not exist in this
// layer (Mask and File are not part of the view) or clip; a modulator owner
// needs a position of 1 to 255.
std::optional<float> graph_base_value(const ComponentView& view, const ClipModulationState& modulation,
                                      const ModulationTarget& target);

// Whether a routing may drive (owner, type). Decided by the owner alone,
// except that a modulator owner must designate an existing modulator.
// Switch-like types are never routable.
bool is_valid_routing_target(const ClipModulationState& modulation, const ParameterOwner& owner,
                             ParameterType param);

}  // namespace param_table

using param_table::graph_base_value;
using param_table::is_valid_routing_target;

}  // namespace quorvexia::engine::clip
