// The hooks' defaults: nothing is listening yet, except the show's raster
// broker and the routing that cues and the timeline own.
#include "runtime/pipeline/output/hooks.hpp"

#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/output/live_raster.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"

namespace quorvexia::runtime {

void OutputHooks::send_blackout_feedback(bool) {}
void OutputHooks::send_speed_feedback(float) {}
void OutputHooks::send_group_button_feedback(const std::vector<output_group::OutputGroup>&, std::uint32_t,
                                             bool, std::optional<std::uint32_t>) {}
void OutputHooks::send_group_opacity_feedback(const std::vector<output_group::OutputGroup>&, std::uint32_t,
                                              std::optional<std::uint32_t>, float) {}
void OutputHooks::send_output_group_fx_feedback(const std::vector<output_group::OutputGroup>&,
                                                std::optional<std::uint32_t>) {}
void OutputHooks::send_selected_group_feedback(std::optional<std::uint32_t>) {}
void OutputHooks::send_group_names(const std::vector<output_group::OutputGroup>&) {}
void OutputHooks::invalidate_dmx_output_group(std::uint32_t) {}
void OutputHooks::clear_dmx_output_groups() {}
void OutputHooks::invalidate_raster_jobs(Pipeline& p) { p.services.raster_broker->invalidate_all(); }
void OutputHooks::capture(std::string_view, const UsageProperties&) {}
void OutputHooks::refresh_routing_assignments(Pipeline& p) {
  if (auto* cues = p.show.cue_manager.get()) cues->reassert_current_assignments(p.cues);
  apply_cue_assignments(p);
  if (p.show.active_controller == ActiveController::Timeline) apply_timeline(p);
}
void OutputHooks::note_manual_group_clip(Pipeline& p, std::uint32_t group) {
  auto& s = p.show;
  if (s.active_controller != ActiveController::Timeline || s.timecode.playing()) return;
  s.timeline_preview_groups.insert(group);
  s.timeline_preview_position = s.timecode.frames;
}
bool OutputHooks::remove_output_group_from_timeline(Pipeline&, std::uint32_t) { return false; }
bool OutputHooks::forget_removed_effect(Pipeline&, std::uint32_t, const std::string&,
                                        const std::vector<std::string>&) {
  return false;
}
void OutputHooks::release_current_controller(Pipeline& p) {
  release_current_controller_state(p);
  p.show.active_controller = ActiveController::None;
}

}  // namespace quorvexia::runtime
