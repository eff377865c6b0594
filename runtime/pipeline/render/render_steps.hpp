// The steps of the rendering phase, in the order the phase runs them; each
// reads and fills the pipeline's tick tables and the render state.
#pragma once

#include "engine/util/log.hpp"
#include "runtime/pipeline/render/render_state.hpp"
#include "runtime/pipeline/tick/show_inputs.hpp"

namespace quorvexia::runtime {
class Pipeline;
}

namespace quorvexia::runtime::tick_render {

// "quorvexia_runtime::pipeline::tick_render"
const engine::log::Logger& render_log();

// The tick's tempo, beat, seconds and timecode into the clips' context; the
// show's beat count follows the tick's beat.
void fill_tick_context(Pipeline& p, RenderState& s, const LinkSnapshot& link);
// The graph preview's layer records node values on this tick.
void mark_graph_preview(Pipeline& p);
// Every running clip gets the control values and one tick; a clip that
// throws is left out of this tick's frames.
void tick_clips(Pipeline& p, RenderState& s);
// Warming clips that have their sources and a frame become warm; the
// pending and target slots time out after 1 s.
void finish_warmups(Pipeline& p, RenderState& s);
// Each clip's post-processed frame, shared by its lasers when it draws the
// same on every laser; preview leases of clips with a frame are served.
void collect_clip_frames(Pipeline& p, RenderState& s);
// Each assigned laser's frame, then the transitions.
void render_laser_frames(Pipeline& p, RenderState& s);
void run_group_effects(Pipeline& p, RenderState& s);
void flatten_laser_frames(Pipeline& p, RenderState& s);
// Each clip's frame as its first laser shows it, else its own.
void publish_clip_frames(Pipeline& p, RenderState& s);
void overlay_test_pattern(Pipeline& p, RenderState& s);

}  // namespace quorvexia::runtime::tick_render
