// Linear mapping between ranges with an out-of-range policy (Map Range).
#pragma once

#include "engine/graph/node_enums.hpp"

namespace quorvexia::engine::graph {

// Maps v from [from_low, from_high] to [to_low, to_high]; `limit` decides
// what happens outside the source range. A source range narrower than 1e-10
// gives to_low.
double map_range(MapRangeLimit limit, double v, double from_low, double from_high, double to_low,
                 double to_high);

}  // namespace quorvexia::engine::graph
