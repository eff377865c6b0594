// Helpers of the undo labels: a parameter's display name and the node-graph
// change of an effect step.
#pragma once

#include <optional>
#include <string>

#include "runtime/pipeline/undo/entry.hpp"

namespace quorvexia::runtime {

// "Y Line Width": the parameter's id token in capitalised words, with the
// axis of an oscillator owner; the three speeds by their owner.
std::string param_display(engine::clip::OwnerKind owner, engine::clip::ParameterType param);
// The first effect of the after chain whose graph changed from its
// same-named effect before, as a graph change; none otherwise.
std::optional<engine::graph::GraphChange> effect_graph_change(const UndoEntry& entry);

}  // namespace quorvexia::runtime
