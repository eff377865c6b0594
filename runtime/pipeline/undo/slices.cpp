// The cue and output-group slices of undo steps: their snapshots and their
// restores.
#include "runtime/pipeline/undo/slices.hpp"

#include <algorithm>

#include "runtime/dac/arming_gate.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"

namespace quorvexia::runtime {

namespace {

// The output a group state lets through: none without a clip, else one more
// than its switched-on effects.
std::size_t output_level(const output_group::OutputGroupUndoState& s) {
  if (!s.assignment) return 0;
  return 1 + static_cast<std::size_t>(
                 std::ranges::count_if(s.chain.effects, [](const auto& e) { return e.enabled; }));
}

}  // namespace

engine::CueState CueSlice::snapshot(const Pipeline& p) const { return p.cues; }

void CueSlice::restore(Pipeline& p, const engine::CueState& before, const engine::CueState& after,
                       bool redo) {
  engine::CueState target = redo ? after : before;
  if (auto* cues = p.show.cue_manager.get()) {
    cues->set_state_preserve_runtime(p.cues, std::move(target));
  } else {
    p.cues = std::move(target);
  }
  p.marks.cues = true;
  apply_cue_assignments(p);
  send_cue_feedback(p);
  send_cue_loop_feedback(p);
}

output_group::OutputGroupUndoState OutputGroupSlice::snapshot(const Pipeline& p) const {
  return p.output_groups->undo_snapshot_group(group_id_);
}

OutputChange OutputGroupSlice::restore(Pipeline& p, const output_group::OutputGroupUndoState& before,
                                       const output_group::OutputGroupUndoState& after, bool redo) {
  const auto& target = redo ? after : before;
  OutputChange change = OutputChange::None;
  const auto arming = p.services.dacs->arming_states();
  if (std::ranges::any_of(arming, [](const auto& a) { return a.armed; })) {
    const std::size_t now = output_level(p.output_groups->undo_snapshot_group(target.group_id));
    const std::size_t then = output_level(target);
    if (then > now) change = OutputChange::Resumed;
    if (then < now) change = OutputChange::Stopped;
  }
  p.output_groups->restore_undo_snapshot(target);
  // The controller in charge puts its clips back on the restored group.
  if (auto* cues = p.show.cue_manager.get(); cues && cues->playback() == CuePlayback::Playing) {
    cues->reassert_current_assignments(p.cues);
  }
  apply_cue_assignments(p);
  if (p.show.active_controller == ActiveController::Timeline) apply_timeline(p);
  auto& hooks = *p.services.output_hooks;
  const auto groups = p.output_groups->groups();
  for (const auto& g : groups) {
    hooks.invalidate_dmx_output_group(g.id);
    for (std::uint32_t laser : g.laser_ids) p.output.bump_laser_epoch(laser);
  }
  hooks.send_group_names(groups);
  hooks.send_output_group_fx_feedback(groups, p.selected_output_group);
  for (const auto& g : groups) {
    hooks.send_group_button_feedback(groups, g.id, p.output_groups->assignment(g.id).has_value(),
                                     p.selected_output_group);
  }
  return change;
}

}  // namespace quorvexia::runtime
