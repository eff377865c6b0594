// Settling the timeline's tempo points after the list was taken over whole
// (a project read in, an undo step put back): at most one point per frame,
// sorted by frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/show/timeline.hpp"

namespace quorvexia::runtime {

// Sorts the points by (frame, id) and moves every point whose frame is
// already taken one frame later until it finds a free one. The points of
// `giving_way` are placed last, so on a collision any other point keeps its
// frame; among points placed in the same pass the earlier keeps it.
void settle_tempo_points(std::vector<engine::TempoPoint>& points,
                         const std::vector<std::uint64_t>& giving_way);

}  // namespace quorvexia::runtime
