// What a node of a given kind reads of the laser it is evaluated for. A clip
// shown on several lasers evaluates its graph per laser only where these
// answers say the lasers can differ.
#pragma once

#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph {

// Whether the node reads which laser it is drawn for (index, count or
// position) or is told apart per laser: the laser index, the laser chase, a
// random or noise node not synchronised across lasers, and a phasor whose
// spread is wired or not zero (`phasor_spread_set`).
bool kind_reads_laser(const NodeKind& kind, bool phasor_spread_set);

// Whether the node keeps state of its own per laser (random trigger hits,
// counter steps, frame-switch blend tracks). Such state starts when a laser
// first shows the node, so two lasers can differ even on equal inputs.
bool kind_keeps_state_per_laser(const NodeKind& kind);

}  // namespace quorvexia::engine::graph
