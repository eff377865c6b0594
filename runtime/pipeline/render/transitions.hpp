// The transition step of rendering: a laser whose output group crosses from
// one clip to another shows the outgoing clip, the incoming one, a blend of
// both or, for a morph between frames that do not pair up, a fade through
// black; the morph's tracking state lives per laser while the group's
// transition runs.
#pragma once

#include "engine/frame/frame.hpp"
#include "runtime/pipeline/render/render_state.hpp"

namespace quorvexia::runtime {
class Pipeline;
}

namespace quorvexia::runtime::tick_render {

// Whether a morph from `a` to `b` fades through black: either holds an
// authored run, or fewer than half of the segment pairs (in order, up to the
// shorter frame) are of the same kind. False when either frame is empty.
bool morph_fades_through(const engine::FrameGraph& a, const engine::FrameGraph& b);

// Runs after every assigned laser has its clip's frame in the tick's laser
// frames; marks the lasers it touches as transitioning.
void run_transitions(Pipeline& p, RenderState& s);

}  // namespace quorvexia::runtime::tick_render
