// The cue, timeline and output-group slices of undo steps: their snapshots
// and their restores.
#include "runtime/pipeline/undo/slices.hpp"

#include <algorithm>

#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

namespace {

// Patches `list` from `other` to `target` by element id: what differs is
// replaced, inserted at the target's position (or the end) or removed.
template <class T>
void patch_by_id(std::vector<T>& list, const std::vector<T>& target, const std::vector<T>& other) {
  const auto find = [](const std::vector<T>& v, std::uint64_t id) -> const T* {
    auto it = std::ranges::find(v, id, &T::id);
    return it == v.end() ? nullptr : &*it;
  };
  std::vector<std::uint64_t> ids;
  for (const auto* side : {&target, &other}) {
    for (const T& e : *side) {
      const T* t = find(target, e.id);
      const T* o = find(other, e.id);
      if (!t || !o || !(*t == *o)) ids.push_back(e.id);
    }
  }
  for (std::uint64_t id : ids) {
    auto in_target = std::ranges::find(target, id, &T::id);
    auto current = std::ranges::find(list, id, &T::id);
    if (in_target != target.end()) {
      if (current != list.end()) {
        *current = *in_target;
      } else {
        const auto pos =
            std::min<std::size_t>(static_cast<std::size_t>(in_target - target.begin()), list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), *in_target);
      }
    } else if (current != list.end()) {
      list.erase(current);
    }
  }
}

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
  p.cues = redo ? after : before;
  p.marks.cues = true;
  p.services.output_hooks->refresh_routing_assignments(p);
}

engine::TimelineUndoState TimelineSlice::snapshot(const Pipeline& p) const {
  engine::TimelineUndoState s;
  s.clips = p.timeline_clips;
  s.automation_lanes = p.automation_lanes;
  s.markers = p.timeline_markers;
  s.tempo_points = p.tempo_points;
  s.audio_clips = p.audio_clips;
  s.audio_clips.insert(s.audio_clips.end(), p.held_audio_clips.begin(), p.held_audio_clips.end());
  if (const auto& a = p.show.tempo_adoption) {
    s.tempo_adoption = engine::TempoAdoptionRecord{a->sequence, a->previous_source, a->use_bpm_grid_newly_on};
  }
  s.start_bpm = p.show.timeline.start_bpm;
  return s;
}

void revert_timeline_undo_step(Pipeline& p, const engine::TimelineUndoState& target,
                               const engine::TimelineUndoState& other) {
  patch_by_id(p.timeline_clips, target.clips, other.clips);
  patch_by_id(p.automation_lanes, target.automation_lanes, other.automation_lanes);
  patch_by_id(p.timeline_markers, target.markers, other.markers);
  std::ranges::sort(p.timeline_markers, [](const auto& a, const auto& b) {
    return std::tie(a.frame, a.id) < std::tie(b.frame, b.id);
  });
  patch_by_id(p.tempo_points, target.tempo_points, other.tempo_points);
}

void TimelineSlice::restore(Pipeline& p, const engine::TimelineUndoState& before,
                            const engine::TimelineUndoState& after, bool redo) {
  const auto& target = redo ? after : before;
  const auto& other = redo ? before : after;
  revert_timeline_undo_step(p, target, other);
  // The audio track follows the target's clips.
  const auto in_target = [&](std::uint64_t id) {
    return std::ranges::find(target.audio_clips, id, &engine::AudioClip::id) != target.audio_clips.end();
  };
  std::erase_if(p.audio_clips, [&](const auto& a) { return !in_target(a.id); });
  std::erase_if(p.held_audio_clips, [&](const auto& a) { return !in_target(a.id); });
  for (const auto& a : target.audio_clips) {
    auto ready = std::ranges::find(p.audio_clips, a.id, &engine::AudioClip::id);
    auto held = std::ranges::find(p.held_audio_clips, a.id, &engine::AudioClip::id);
    if (ready != p.audio_clips.end()) {
      *ready = a;
    } else if (held != p.held_audio_clips.end()) {
      *held = a;
    } else {
      p.held_audio_clips.push_back(a);
    }
  }
  p.marks.timeline_clips = true;
  p.marks.timeline_markers = true;
  p.marks.tempo_points = true;
  p.marks.audio_clips = true;
  p.services.output_hooks->refresh_routing_assignments(p);
}

output_group::OutputGroupUndoState OutputGroupSlice::snapshot(const Pipeline& p) const {
  return p.output_groups.undo_snapshot_group(group_id_);
}

OutputChange OutputGroupSlice::restore(Pipeline& p, const output_group::OutputGroupUndoState& before,
                                       const output_group::OutputGroupUndoState& after, bool redo) {
  const auto& target = redo ? after : before;
  OutputChange change = OutputChange::None;
  const auto arming = p.services.dacs->arming_states();
  if (std::ranges::any_of(arming, [](const auto& a) { return a.armed; })) {
    const std::size_t now = output_level(p.output_groups.undo_snapshot_group(target.group_id));
    const std::size_t then = output_level(target);
    if (then > now) change = OutputChange::Resumed;
    if (then < now) change = OutputChange::Stopped;
  }
  p.output_groups.restore_undo_snapshot(target);
  auto& hooks = *p.services.output_hooks;
  hooks.refresh_routing_assignments(p);
  const auto groups = p.output_groups.groups();
  for (const auto& g : groups) {
    hooks.invalidate_dmx_output_group(g.id);
    for (std::uint32_t laser : g.laser_ids) p.output.bump_laser_epoch(laser);
  }
  hooks.send_group_names(groups);
  hooks.send_output_group_fx_feedback(groups, p.selected_output_group);
  for (const auto& g : groups) {
    hooks.send_group_button_feedback(groups, g.id, p.output_groups.assignment(g.id).has_value(),
                                     p.selected_output_group);
  }
  return change;
}

}  // namespace quorvexia::runtime
