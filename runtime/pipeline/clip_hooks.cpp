// The clip hooks' defaults: nothing runs yet, so nothing is told.
#include "runtime/pipeline/clip_hooks.hpp"

namespace quorvexia::runtime {

void ClipHooks::sync_handler(Pipeline&, const engine::clip::Clip&) {}
void ClipHooks::forget_clip(Pipeline&, std::uint64_t) {}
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
void ClipHooks::request_preview(Pipeline&, std::uint64_t) {}
void ClipHooks::send_clip_selection_feedback(Pipeline&, std::optional<std::uint64_t>) {}
void ClipHooks::send_clip_feedback(Pipeline&, const engine::clip::Clip&, std::optional<std::uint64_t>) {}

}  // namespace quorvexia::runtime
