#pragma once

// Trim path: keeps the part of a frame between two fractions of its total
// path length, all segments taken in order as one continuous path, with an
// optional tail fade that dims the kept part towards its start.

#include "engine/frame/frame.hpp"

namespace quorvexia::engine::graph {

// The static trim to [start, end] of the frame's length. Non-finite or empty
// ranges give an empty frame; the range never wraps. Whole segments inside
// the range are copied, the two at the range ends are cut; a cut stroke is
// marked as trimmed (never closed) and not preordered.
FrameGraph apply_trim_path(const FrameGraph& frame, float start, float end);
// The same written over `out` (never `frame` itself), reusing its storage.
void apply_trim_path_into(const FrameGraph& frame, float start, float end, FrameGraph& out);

// The static trim followed by the tail fade: brightness 1 - tail_fade at the
// start of the kept path rising to 1 at its end. Channels never grow and the
// brightest channel of a lit point never drops below 32.
FrameGraph apply_animated_trim_path(const FrameGraph& frame, float start, float end, float tail_fade);
// The same written over `out` (never `frame` itself), reusing its storage.
void apply_animated_trim_path_into(const FrameGraph& frame, float start, float end, float tail_fade,
                                   FrameGraph& out);

}  // namespace quorvexia::engine::graph
