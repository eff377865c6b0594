// One laser frame as one flat point list for live raster output, previews
// and recorders: every stroke in drawing order, with a blank point where the
// beam leaves one stroke and one where it enters the next.
#pragma once

#include <span>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/vectorizer/simplify.hpp"

namespace quorvexia::runtime::tick_render {

// Strokes are taken as they are, authored runs as the strokes they convert
// to, single points as one-point strokes; z is dropped. `out` is cleared
// first and keeps its storage.
void flatten_segments_into(std::span<const engine::FrameSegment> frame, std::vector<engine::vectorizer::Point>& out);
engine::vectorizer::PointFrame flatten_segments_to_point_frame(std::span<const engine::FrameSegment> frame);

}  // namespace quorvexia::runtime::tick_render
