// The timeline slice of undo steps: its snapshot, and its restore — the
// timeline's lists patched from one side of a step to the other, the audio
// track brought to the step's clips with their media decoded again, and the
// tempo the step adopted switched on or off.
#include <algorithm>
#include <tuple>

#include "runtime/pipeline/handlers/audio_clips.hpp"
#include "runtime/pipeline/handlers/timecode_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"
#include "runtime/pipeline/undo/slices.hpp"
#include "runtime/timeline_editor/tempo_points.hpp"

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

engine::AudioClip* find_audio_clip_mut(Pipeline& p, std::uint64_t id) {
  for (auto* list : {&p.audio_clips, &p.held_audio_clips}) {
    auto it = std::ranges::find(*list, id, &engine::AudioClip::id);
    if (it != list->end()) return &*it;
  }
  return nullptr;
}

// A clip whose window no longer spans its whole source was trimmed: its
// media, once decoded, must not stretch it back.
bool has_own_window(const engine::AudioClip& clip) {
  return clip.source_offset_frames != 0 || clip.duration_frames != clip.source_total_frames;
}

// The audio track takes the target's clips: clips the target lacks go with
// their media, clips it has are updated, and clips it brings back are
// decoded again, since their media went when they were removed.
void restore_audio_clips(Pipeline& p, const std::vector<engine::AudioClip>& target) {
  const auto in_target = [&](std::uint64_t id) {
    return std::ranges::find(target, id, &engine::AudioClip::id) != target.end();
  };
  std::vector<std::uint64_t> gone;
  for (const auto* list : {&p.audio_clips, &p.held_audio_clips}) {
    for (const auto& clip : *list) {
      if (!in_target(clip.id)) gone.push_back(clip.id);
    }
  }
  for (std::uint64_t id : gone) remove_audio_clip(p, id);
  auto& audio = p.show.audio;
  for (const auto& clip : target) {
    if (auto* current = find_audio_clip_mut(p, clip.id)) {
      *current = clip;
      continue;
    }
    p.audio_clips.push_back(clip);
    if (!audio.decoded.contains(clip.id) && has_own_window(clip)) audio.window_pinned.insert(clip.id);
    audio.analyses.waiting.insert(clip.id);
    spawn_audio_decode(p, clip);
  }
}

std::optional<TempoAdoptionNotice> notice_of(const Pipeline& p,
                                             const std::optional<engine::TempoAdoptionRecord>& record) {
  if (!record) return std::nullopt;
  TempoAdoptionNotice notice;
  notice.sequence = record->sequence;
  notice.previous_source = record->previous_source;
  notice.use_bpm_grid_newly_on = record->enabled_bpm_grid;
  // Undo keeps no tempo: the published one stays while it is the same
  // adoption, else the timeline offers it again from what was restored.
  const auto& now = p.show.tempo_adoption;
  if (now && now->sequence == record->sequence) {
    notice.bpm = now->bpm;
  } else {
    notice.bpm = timeline_adoption_tempo(p).value_or(p.show.timeline.start_bpm);
  }
  return notice;
}

// Switches the beat grid and the tempo source as the step's adoption of the
// timeline's tempo did (redo) or back (undo), as far as nothing else changed
// them since.
void restore_tempo_adoption(Pipeline& p, const engine::TimelineUndoState& target,
                            const engine::TimelineUndoState& other, const engine::TimelineUndoState& after,
                            bool redo) {
  if (target.tempo_adoption == other.tempo_adoption) return;
  auto& timeline = p.show.timeline;
  if (const auto& record = after.tempo_adoption) {
    if (redo) {
      if (record->enabled_bpm_grid) timeline.use_bpm_grid = true;
      if (record->previous_source && p.bpm_source == *record->previous_source) {
        set_bpm_source(p, engine::BpmSource::Timeline);
      }
    } else {
      if (record->enabled_bpm_grid) timeline.use_bpm_grid = false;
      if (record->previous_source && p.bpm_source == engine::BpmSource::Timeline) {
        set_bpm_source(p, *record->previous_source);
      }
    }
  }
  p.show.tempo_adoption = notice_of(p, target.tempo_adoption);
  if (const auto& restored = p.show.tempo_adoption)
    p.show.tempo_adoption_sequence = std::max(p.show.tempo_adoption_sequence, restored->sequence);
}

}  // namespace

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
  // A point added since the step keeps its frame; the step's points give way.
  std::vector<std::uint64_t> restored;
  restored.reserve(target.tempo_points.size());
  for (const auto& point : target.tempo_points) restored.push_back(point.id);
  settle_tempo_points(p.tempo_points, restored);
  // A start tempo the step did not change stays as it is now.
  if (!(target.start_bpm == other.start_bpm)) p.show.timeline.start_bpm = target.start_bpm;
  if (auto* manager = p.show.timeline_manager.get()) manager->recount_ids(p);
}

void TimelineSlice::restore(Pipeline& p, const engine::TimelineUndoState& before,
                            const engine::TimelineUndoState& after, bool redo) {
  const auto& target = redo ? after : before;
  const auto& other = redo ? before : after;
  revert_timeline_undo_step(p, target, other);
  restore_audio_clips(p, target.audio_clips);
  restore_tempo_adoption(p, target, other, after, redo);
  p.marks.timeline_clips = true;
  p.marks.timeline_markers = true;
  p.marks.tempo_points = true;
  p.marks.audio_clips = true;
  if (p.show.active_controller == ActiveController::Timeline) {
    apply_timeline_assignments(p, timeline_driven_groups(p));
  }
}

}  // namespace quorvexia::runtime
