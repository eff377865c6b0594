// Undo application: puts a step back into the live show in either
// direction — clips delta by delta, one output group, the cues or the
// timeline — with the work that depends on it, restores the selection and
// leaves the notice for the GUI.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/handlers/clip_ops.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "runtime/pipeline/undo/slices.hpp"

namespace quorvexia::runtime {

namespace {

namespace clip = engine::clip;

const engine::log::Logger& undo_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::undo");
  return logger;
}

struct Relocation {
  clip::GridCell from;
  clip::GridCell to;
};

bool overlaps(const engine::TimelineClip& a, const engine::TimelineClip& b) {
  return a.output_group_id == b.output_group_id && a.start_frame < b.start_frame + b.duration_frames &&
         b.start_frame < a.start_frame + a.duration_frames;
}

// Puts back the placements that played a re-inserted clip, unless their id
// is taken or they would overlap a placement on the same group.
bool restore_placements(Pipeline& p, const std::vector<engine::TimelineClip>& placements) {
  bool any = false;
  for (const auto& t : placements) {
    const bool taken = std::ranges::any_of(p.timeline_clips, [&](const auto& o) { return o.id == t.id; });
    const bool collides =
        std::ranges::any_of(p.timeline_clips, [&](const auto& o) { return overlaps(o, t); });
    if (taken || collides) continue;
    p.timeline_clips.push_back(t);
    any = true;
  }
  return any;
}

void restore_clip_deltas(Pipeline& p, const ClipsPayload& payload, bool redo,
                         std::vector<Relocation>& moved) {
  std::unordered_set<std::uint64_t> step_ids;
  for (const auto& d : payload.deltas) step_ids.insert(d.clip_id);
  bool placements_back = false;

  const auto visit = [&](const ClipDelta& d) {
    const ClipSnapshot& target = redo ? d.after : d.before;
    auto* existing = find_clip_mut(p, d.clip_id);
    if (!target) {
      if (existing) handle_delete_clip(p, d.clip_id);
      return;
    }
    clip::Clip copy = *target;
    if (!prepare_clip(p.clip_identities, copy)) {
      undo_log().warn("Undo rejected invalid modulation identities for clip {}", d.clip_id);
      return;
    }
    const clip::GridCell wanted{copy.column, copy.row};
    const auto* occupant = clip_at_cell(p, copy.row, copy.column);
    const bool blocked =
        occupant && (existing ? occupant->id != d.clip_id && !step_ids.contains(occupant->id) : true);
    if (blocked) {
      const clip::GridCell free = clip::find_empty_slot(p.clips, std::nullopt, std::nullopt);
      copy.column = free.column;
      copy.row = free.row;
      moved.push_back(Relocation{wanted, free});
    }
    if (existing) {
      *existing = std::move(copy);
      p.services.clip_hooks->sync_handler(p, *existing);
    } else {
      p.clips.push_back(std::move(copy));
      placements_back |= restore_placements(p, d.timeline_clips);
    }
  };
  if (redo) {
    for (const auto& d : payload.deltas) visit(d);
  } else {
    for (auto it = payload.deltas.rbegin(); it != payload.deltas.rend(); ++it) visit(*it);
  }
  if (placements_back) {
    p.marks.timeline_clips = true;
    if (p.show.active_controller == ActiveController::Timeline) {
      apply_timeline_assignments(p, timeline_driven_groups(p));
    }
  }
}

void restore_selection(Pipeline& p, const UndoSelection& selection, const std::vector<Relocation>& moved) {
  if (!selection.cell) {
    p.selected_cell.reset();
    p.selected_layer.reset();
    return;
  }
  clip::GridCell cell = *selection.cell;
  for (const auto& r : moved) {
    if (r.from == cell) {
      cell = r.to;
      break;
    }
  }
  handle_select_position(p, cell.row, cell.column);
  if (selection.layer) {
    if (const auto* c = clip_at_cell(p, cell.row, cell.column); c && c->layers.find(*selection.layer))
      p.selected_layer = selection.layer;
  }
}

}  // namespace

void Pipeline::apply_undo_entry(const UndoEntry& entry, bool redo) {
  applying_undo = true;
  OutputChange change = OutputChange::None;
  std::vector<Relocation> moved;
  bool counts_as_edit = true;
  if (const auto* cue = entry.payload.get_if<CuePayload>()) {
    CueSlice{}.restore(*this, cue->before, cue->after, redo);
  } else if (const auto* timeline = entry.payload.get_if<TimelinePayload>()) {
    TimelineSlice{}.restore(*this, timeline->before, timeline->after, redo);
  } else if (const auto* group = entry.payload.get_if<OutputGroupPayload>()) {
    change = OutputGroupSlice{}.restore(*this, group->before, group->after, redo);
    counts_as_edit = !(group->before.chain == group->after.chain);
  } else if (const auto* clips_payload = entry.payload.get_if<ClipsPayload>()) {
    restore_clip_deltas(*this, *clips_payload, redo, moved);
  }
  restore_selection(*this, redo ? entry.selection_after : entry.selection_before, moved);
  applying_undo = false;

  send_selection_feedback(*this);
  if (selected_cell) {
    if (const auto* c = clip_at_cell(*this, selected_cell->row, selected_cell->column))
      send_clip_feedback(*this, *c);
  }
  undo_notice = UndoNotice{undo_subject(entry), redo, change};
  ++undo_steps_applied;
  if (counts_as_edit) ++project_revision;
  marks.clips = true;
  ++undo_history->applied_count;
}

}  // namespace quorvexia::runtime
