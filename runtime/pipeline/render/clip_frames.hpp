// A clip's frame for one laser: evaluated for that laser when the clip draws
// differently per laser, else the tick's one post-processed frame shared by
// all its lasers; and where a laser stands in its output group.
#pragma once

#include <cstdint>

#include "runtime/pipeline/render/render_state.hpp"

namespace quorvexia::runtime {
class Pipeline;
class ClipRuntime;
}  // namespace quorvexia::runtime

namespace quorvexia::runtime::tick_render {

// The laser's index and count in its output group; the whole group's
// context for a laser without a group or not listed in it.
engine::clip_handler::LaserContext compute_laser_context(const Pipeline& p, std::uint32_t laser);

// The clip's own dark-run splitting applied to a frame; a clip without
// splitting shares the frame unchanged.
Frame postprocess(const Frame& frame, const ClipRuntime& clip);

// The clip's post-processed frame for the laser; null when the clip has no
// handler, failed this tick or drew nothing.
Frame clip_frame_for_laser(Pipeline& p, RenderState& s, std::uint32_t laser, std::uint64_t clip_id);

bool clip_failed(const RenderState& s, std::uint64_t clip_id);

}  // namespace quorvexia::runtime::tick_render
