// The clip hooks' defaults: running handlers follow edits and deletions;
// the rest tells nothing until its owner overrides it.
#include "runtime/pipeline/clips/hooks.hpp"

#include <algorithm>

#include "engine/clip/model/clip.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

void ClipHooks::sync_handler(Pipeline& p, const engine::clip::Clip& clip) {
  if (const auto handler = p.clip_handlers.find(clip.id); handler != p.clip_handlers.end()) {
    handler->second->sync(clip);
  }
}
void ClipHooks::forget_clip(Pipeline& p, std::uint64_t clip_id) {
  p.clip_handlers.erase(clip_id);
  p.sources.warm_clips.erase(clip_id);
  p.sources.warmed_clips.erase(clip_id);
  p.clip_frames.erase(clip_id);
  std::erase_if(p.sources.preview_leases.leases, [&](const auto& lease) { return lease.clip_id == clip_id; });
  p.output.remove_clip_epoch(clip_id);
}
void ClipHooks::reload_file(Pipeline&, std::uint64_t) {}
std::optional<std::vector<engine::vectorizer::Point>> ClipHooks::last_rendered_points(Pipeline&,
                                                                                      std::uint64_t,
                                                                                      std::uint64_t) {
  return std::nullopt;
}
void ClipHooks::seek_layer_playback(Pipeline&, std::uint64_t, std::uint64_t, std::size_t) {}
void ClipHooks::request_phasor_reset(Pipeline&, std::uint64_t, std::uint64_t, std::uint64_t) {}
void ClipHooks::reset_preset_phasor(Pipeline&, std::uint64_t, std::uint64_t,
                                    const engine::clip::ParameterOwner&) {}
void ClipHooks::set_draw_provisional(Pipeline&, std::uint64_t, std::uint64_t, std::optional<std::uint64_t>,
                                     const DrawProvisional*) {}
void ClipHooks::request_preview(Pipeline& p, std::uint64_t clip_id) {
  p.sources.preview_leases.request(clip_id, p.clock().now());
}
void ClipHooks::send_clip_selection_feedback(Pipeline&, std::optional<std::uint64_t>) {}
void ClipHooks::send_clip_feedback(Pipeline&, const engine::clip::Clip&, std::optional<std::uint64_t>) {}

}  // namespace quorvexia::runtime
