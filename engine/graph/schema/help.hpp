// Help texts of node inputs: the tooltip of an input's row in the node
// editor and the "description" the control API lists with each input. The
// texts live with the inputs in the port schema; this is the lookup by key.
#pragma once

#include <optional>
#include <string_view>

#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph {

// The help text of the kind's input with this key; none when the input has
// no help text or the kind has no such input. Follows the kind's settings:
// a Frame Switch explains its selector differently for Cut and the other
// blend modes.
std::optional<std::string_view> input_help(const NodeKind& kind, std::string_view key);

}  // namespace quorvexia::engine::graph
