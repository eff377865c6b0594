// Timeline edit validation and application.
#include "runtime/pipeline/handlers/timeline_edits.hpp"

#include <algorithm>
#include <limits>

#include "engine/clip/model/clip.hpp"
#include "engine/util/log.hpp"
#include "runtime/output_group/automation_target_kind.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/handlers/audio_clips.hpp"
#include "runtime/pipeline/handlers/timecode_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"
#include "runtime/timeline_editor/timeline_manager.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& timeline_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::timeline");
  return logger;
}

using Check = std::expected<void, ControlError>;

Check gone() {
  return std::unexpected(ControlError{ErrorCode::BadRequest, "timeline edit target no longer exists"});
}
Check refuse(const char* message) { return std::unexpected(ControlError{ErrorCode::BadRequest, message}); }
Check check(bool ok) { return ok ? Check{} : gone(); }

template <class List, class Pred>
bool any(const List& list, Pred pred) {
  return std::any_of(list.begin(), list.end(), pred);
}

bool deck_has(const Pipeline& p, std::uint64_t clip_id) {
  return any(p.clips, [&](const auto& c) { return c.id == clip_id; });
}
bool group_exists(const Pipeline& p, std::uint32_t id) { return p.output_groups->group(id) != nullptr; }
bool timeline_clip_exists(const Pipeline& p, std::uint64_t id) {
  return any(p.timeline_clips, [&](const auto& c) { return c.id == id; });
}
const engine::AutomationLane* lane(const Pipeline& p, std::uint64_t id) {
  for (const auto& l : p.automation_lanes) {
    if (l.id == id) return &l;
  }
  return nullptr;
}
bool keyframe_exists(const Pipeline& p, std::uint64_t lane_id, std::uint64_t keyframe_id) {
  const auto* l = lane(p, lane_id);
  return l && any(l->keyframes, [&](const auto& k) { return k.id == keyframe_id; });
}
bool marker_exists(const Pipeline& p, std::uint64_t id) {
  return any(p.timeline_markers, [&](const auto& m) { return m.id == id; });
}
bool marker_at(const Pipeline& p, std::uint64_t frame, std::uint64_t except = 0) {
  return any(p.timeline_markers, [&](const auto& m) { return m.frame == frame && m.id != except; });
}
bool tempo_point_exists(const Pipeline& p, std::uint64_t id) {
  return any(p.tempo_points, [&](const auto& t) { return t.id == id; });
}
bool tempo_point_at(const Pipeline& p, std::uint64_t frame, std::uint64_t except = 0) {
  return any(p.tempo_points, [&](const auto& t) { return t.frame == frame && t.id != except; });
}
bool ready_audio_clip(const Pipeline& p, std::uint64_t id) {
  return any(p.audio_clips, [&](const auto& c) { return c.id == id; });
}

Check clip_moves(const Pipeline& p, const std::vector<TimelineClipMove>& moves) {
  for (const auto& m : moves) {
    if (!timeline_clip_exists(p, m.timeline_clip_id)) return gone();
    if (m.new_output_group_id && !group_exists(p, *m.new_output_group_id)) return gone();
  }
  const auto* manager = p.show.timeline_manager.get();
  return check(!manager || manager->moves_keep_clips_apart(p, moves));
}

enum class TargetKind { Invalid, Scalar, Color };

TargetKind target_kind(const Pipeline& p, const engine::AutomationTarget& target) {
  switch (output_group::classify(p.output_groups->group(target.output_group_id()), target)) {
    case output_group::AutomationTargetKind::Scalar:
      return TargetKind::Scalar;
    case output_group::AutomationTargetKind::Color:
      return TargetKind::Color;
    default:
      return TargetKind::Invalid;
  }
}

// The last start frame at which a window of `duration` still ends inside
// the 64-bit frame range: a start not below 2^64 - duration (wrapping, so a
// zero duration is never representable) is refused.
bool window_fits(std::uint64_t start, std::uint64_t duration) { return start < (0 - duration); }

Check audio_window(std::uint64_t start, std::uint64_t duration) {
  return window_fits(start, duration) ? Check{} : refuse("audio frame window is not representable");
}

Check audio_clip_known(const Pipeline& p, std::uint64_t id) {
  return find_audio_clip(p, id) ? Check{} : refuse("audio clip no longer exists");
}

Check audio_move(const Pipeline& p, std::uint64_t id, std::uint64_t start) {
  const auto* clip = find_audio_clip(p, id);
  if (!clip) return refuse("audio clip no longer exists");
  return audio_window(start, clip->duration_frames);
}

struct Validator {
  const Pipeline& p;

  Check operator()(const TimelineEdit::AddClip& e) {
    return check(deck_has(p, e.clip_id) && group_exists(p, e.output_group_id));
  }
  Check operator()(const TimelineEdit::RemoveClip& e) {
    return check(timeline_clip_exists(p, e.timeline_clip_id));
  }
  Check operator()(const TimelineEdit::TrimClip& e) {
    return check(timeline_clip_exists(p, e.timeline_clip_id));
  }
  Check operator()(const TimelineEdit::SetClipFade& e) {
    return check(timeline_clip_exists(p, e.timeline_clip_id));
  }
  Check operator()(const TimelineEdit::SetClipTransition& e) {
    return check(timeline_clip_exists(p, e.timeline_clip_id));
  }
  Check operator()(const TimelineEdit::MoveClip& e) {
    return check(timeline_clip_exists(p, e.timeline_clip_id) &&
                 (!e.new_output_group_id || group_exists(p, *e.new_output_group_id)));
  }
  Check operator()(const TimelineEdit::MoveClips& e) { return clip_moves(p, e.moves); }
  Check operator()(const TimelineEdit::CloneClips& e) {
    return check(std::all_of(e.sources.begin(), e.sources.end(), [&](const auto& s) {
      return deck_has(p, s.clip_id) && group_exists(p, s.output_group_id);
    }));
  }
  Check operator()(const TimelineEdit::MoveSelection& e) {
    if (auto ok = clip_moves(p, e.clips); !ok) return ok;
    return check(std::all_of(e.keyframes.begin(), e.keyframes.end(),
                             [&](const auto& k) { return keyframe_exists(p, k.lane_id, k.keyframe_id); }));
  }
  Check operator()(const TimelineEdit::SplitClips& e) {
    return check(std::all_of(e.timeline_clip_ids.begin(), e.timeline_clip_ids.end(),
                             [&](auto id) { return timeline_clip_exists(p, id); }) &&
                 std::all_of(e.audio_clip_ids.begin(), e.audio_clip_ids.end(),
                             [&](auto id) { return ready_audio_clip(p, id); }));
  }
  Check operator()(const TimelineEdit::AddMarker& e) { return check(!marker_at(p, e.frame)); }
  Check operator()(const TimelineEdit::AddMarkers& e) {
    return check(std::none_of(e.markers.begin(), e.markers.end(),
                              [&](const auto& m) { return marker_at(p, m.frame); }));
  }
  Check operator()(const TimelineEdit::RemoveMarker& e) { return check(marker_exists(p, e.marker_id)); }
  Check operator()(const TimelineEdit::EditMarker& e) { return check(marker_exists(p, e.marker_id)); }
  Check operator()(const TimelineEdit::MoveMarker& e) {
    return check(marker_exists(p, e.marker_id) && !marker_at(p, e.frame, e.marker_id));
  }
  Check operator()(const TimelineEdit::AddTempoPoint& e) { return check(!tempo_point_at(p, e.frame)); }
  Check operator()(const TimelineEdit::RemoveTempoPoint& e) {
    return check(tempo_point_exists(p, e.point_id));
  }
  Check operator()(const TimelineEdit::SetTempoPointBpm& e) {
    return check(tempo_point_exists(p, e.point_id));
  }
  Check operator()(const TimelineEdit::MoveTempoPoint& e) {
    return check(tempo_point_exists(p, e.point_id) && !tempo_point_at(p, e.frame, e.point_id));
  }
  Check operator()(const TimelineEdit::SetTimelineStartBpm&) { return {}; }
  Check operator()(const TimelineEdit::KeyframeAllLanes&) { return {}; }
  Check operator()(const TimelineEdit::ClearKeyframesAtFrame&) { return {}; }
  Check operator()(const TimelineEdit::SetAudioClipBeatGrid& e) {
    return check(ready_audio_clip(p, e.clip_id));
  }
  Check operator()(const TimelineEdit::AddAudioClip&) { return {}; }
  Check operator()(const TimelineEdit::RemoveAudioClip&) { return {}; }
  Check operator()(const TimelineEdit::MoveAudioClip&) { return {}; }
  Check operator()(const TimelineEdit::MoveAudioClips&) { return {}; }
  Check operator()(const TimelineEdit::TrimAudioClip&) { return {}; }
  Check operator()(const TimelineEdit::SetAudioClipVolume&) { return {}; }
  Check operator()(const TimelineEdit::RemoveLane& e) { return check(lane(p, e.lane_id)); }
  Check operator()(const TimelineEdit::ToggleLane& e) { return check(lane(p, e.lane_id)); }
  Check operator()(const TimelineEdit::AddKeyframe& e) { return check(lane(p, e.lane_id)); }
  Check operator()(const TimelineEdit::RemoveKeyframe& e) {
    return check(keyframe_exists(p, e.lane_id, e.keyframe_id));
  }
  Check operator()(const TimelineEdit::MoveKeyframe& e) {
    return check(keyframe_exists(p, e.lane_id, e.keyframe_id));
  }
  Check operator()(const TimelineEdit::SetKeyframeCurve& e) {
    return check(keyframe_exists(p, e.lane_id, e.keyframe_id));
  }
  Check operator()(const TimelineEdit::RemoveKeyframes& e) {
    return check(std::all_of(e.keyframes.begin(), e.keyframes.end(),
                             [&](const auto& k) { return keyframe_exists(p, k.lane_id, k.keyframe_id); }));
  }
  Check operator()(const TimelineEdit::MoveKeyframes& e) {
    return check(std::all_of(e.moves.begin(), e.moves.end(),
                             [&](const auto& k) { return keyframe_exists(p, k.lane_id, k.keyframe_id); }));
  }
  Check operator()(const TimelineEdit::EnsureKeyframe& e) {
    return check(target_kind(p, e.target) == TargetKind::Scalar);
  }
  Check operator()(const TimelineEdit::EnsureColorKeyframe& e) {
    return check(target_kind(p, e.target) == TargetKind::Color);
  }
  Check operator()(const TimelineEdit::ClearWindow& e) { return check(group_exists(p, e.output_group_id)); }
};

struct AudioValidator {
  const Pipeline& p;

  Check operator()(const TimelineEdit::AddAudioClip& e) {
    if (p.show.audio.next_clip_id == kAudioClipIdsExhausted) return refuse("audio clip IDs are exhausted");
    const std::uint64_t last_start =
        std::numeric_limits<std::uint64_t>::max() - initial_audio_window(p.show.timeline.frame_rate);
    return e.start_frame <= last_start ? Check{} : refuse("audio frame window is not representable");
  }
  Check operator()(const TimelineEdit::RemoveAudioClip& e) { return audio_clip_known(p, e.clip_id); }
  Check operator()(const TimelineEdit::SetAudioClipVolume& e) { return audio_clip_known(p, e.clip_id); }
  Check operator()(const TimelineEdit::MoveAudioClip& e) {
    return audio_move(p, e.clip_id, e.new_start_frame);
  }
  Check operator()(const TimelineEdit::MoveAudioClips& e) {
    for (const auto& m : e.moves) {
      if (auto ok = audio_move(p, m.clip_id, m.new_start_frame); !ok) return ok;
    }
    return {};
  }
  Check operator()(const TimelineEdit::TrimAudioClip& e) {
    const auto* clip = find_audio_clip(p, e.clip_id);
    if (!clip) return refuse("audio clip no longer exists");
    if (auto ok = audio_window(e.new_start_frame, e.new_duration_frames); !ok) return ok;
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    if (e.new_duration_frames > max - e.new_source_offset_frames ||
        e.new_duration_frames + e.new_source_offset_frames > clip->source_total_frames) {
      return refuse("trim exceeds source duration");
    }
    return {};
  }
  template <class Other>
  Check operator()(const Other&) {
    return {};
  }
};

struct Applier {
  Pipeline& p;
  TimelineManager* m;

  void timeline() { p.marks.timeline_clips = true; }
  void markers(bool changed) { p.marks.timeline_markers = p.marks.timeline_markers || changed; }
  void tempo(bool changed) { p.marks.tempo_points = p.marks.tempo_points || changed; }
  engine::TimelineClip* clip(std::uint64_t id) {
    for (auto& c : p.timeline_clips) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }
  engine::AutomationLane* lane_of(std::uint64_t id) {
    for (auto& l : p.automation_lanes) {
      if (l.id == id) return &l;
    }
    return nullptr;
  }

  void operator()(TimelineEdit::AddClip& e) {
    timeline_log().info("Timeline: add clip {} at frame {}", e.clip_id, e.start_frame);
    const auto id = m->add_clip_with_fade(p, {e.clip_id, e.output_group_id, e.start_frame, e.duration_frames,
                                              e.fade_in_frames, e.fade_out_frames, e.transition_in});
    if (auto* c = clip(id)) c->transition_in = e.transition_in;
    timeline();
  }
  void operator()(TimelineEdit::RemoveClip& e) {
    timeline_log().info("Timeline: remove clip {}", e.timeline_clip_id);
    m->remove_clip_with_automation(p, e.timeline_clip_id);
    timeline();
  }
  void operator()(TimelineEdit::MoveClip& e) {
    move_timeline_selection(p, {{e.timeline_clip_id, e.new_start_frame, e.new_output_group_id}}, {}, false);
  }
  void operator()(TimelineEdit::MoveClips& e) { move_timeline_selection(p, e.moves, {}, false); }
  void operator()(TimelineEdit::CloneClips& e) {
    (void)m->clone_clips(p, e.sources);
    timeline();
  }
  void operator()(TimelineEdit::MoveSelection& e) {
    move_timeline_selection(p, e.clips, e.keyframes, e.with_keyframes);
  }
  void operator()(TimelineEdit::TrimClip& e) {
    m->trim_clip(p, e.timeline_clip_id, e.new_start, e.new_duration);
    timeline();
  }
  void operator()(TimelineEdit::SetClipFade& e) {
    if (auto* c = clip(e.timeline_clip_id)) {
      c->fade_in_frames = std::min(e.fade_in_frames, c->duration_frames / 2);
      c->fade_out_frames = std::min(e.fade_out_frames, c->duration_frames / 2);
    }
    timeline();
  }
  void operator()(TimelineEdit::SetClipTransition& e) {
    if (auto* c = clip(e.timeline_clip_id)) c->transition_in = e.transition;
    m->close_gap_before_blend(p, e.timeline_clip_id);
    timeline();
  }
  void operator()(TimelineEdit::SplitClips& e) {
    if (m->split_clips(p, e.frame, e.timeline_clip_ids)) timeline();
    if (!e.audio_clip_ids.empty()) split_audio_clips(p, e.frame, e.audio_clip_ids);
  }
  void operator()(TimelineEdit::AddMarker& e) {
    markers(m->insert_marker(p, {"", e.frame, engine::MarkerColor::Yellow}));
  }
  void operator()(TimelineEdit::AddMarkers& e) { markers(m->add_markers(p, e.markers)); }
  void operator()(TimelineEdit::RemoveMarker& e) { markers(m->remove_marker(p, e.marker_id)); }
  void operator()(TimelineEdit::MoveMarker& e) { markers(m->move_marker(p, e.marker_id, e.frame)); }
  void operator()(TimelineEdit::EditMarker& e) { markers(m->edit_marker(p, e.marker_id, e.name, e.color)); }
  void operator()(TimelineEdit::AddTempoPoint& e) {
    const bool had_points = !p.tempo_points.empty();
    const bool had_grid = std::any_of(p.audio_clips.begin(), p.audio_clips.end(),
                                      [](const auto& c) { return c.beat_grid.has_value(); });
    if (!m->add_tempo_point(p, e.frame, e.bpm)) return;
    tempo(true);
    adopt_timeline_tempo(p, had_grid || had_points);
  }
  void operator()(TimelineEdit::RemoveTempoPoint& e) { tempo(m->remove_tempo_point(p, e.point_id)); }
  void operator()(TimelineEdit::MoveTempoPoint& e) { tempo(m->move_tempo_point(p, e.point_id, e.frame)); }
  void operator()(TimelineEdit::SetTempoPointBpm& e) {
    if (!(e.bpm >= 20.0 && e.bpm <= 300.0)) return;
    for (auto& t : p.tempo_points) {
      if (t.id == e.point_id && t.bpm != e.bpm) {
        t.bpm = e.bpm;
        tempo(true);
      }
    }
  }
  void operator()(TimelineEdit::SetTimelineStartBpm& e) {
    if (e.bpm >= 20.0 && e.bpm <= 300.0) p.show.timeline.start_bpm = e.bpm;
  }
  void operator()(TimelineEdit::SetAudioClipBeatGrid& e) {
    set_audio_clip_beat_grid(p, e.clip_id, e.beat_grid);
  }
  void operator()(TimelineEdit::AddAudioClip& e) { add_audio_clip(p, e.file_path, e.start_frame); }
  void operator()(TimelineEdit::RemoveAudioClip& e) { remove_audio_clip(p, e.clip_id); }
  void operator()(TimelineEdit::MoveAudioClip& e) { move_audio_clip(p, e.clip_id, e.new_start_frame); }
  void operator()(TimelineEdit::MoveAudioClips& e) { move_audio_clips(p, e.moves); }
  void operator()(TimelineEdit::TrimAudioClip& e) {
    trim_audio_clip(p, e.clip_id, e.new_start_frame, e.new_duration_frames, e.new_source_offset_frames);
  }
  void operator()(TimelineEdit::SetAudioClipVolume& e) { set_audio_clip_volume(p, e.clip_id, e.volume); }
  void operator()(TimelineEdit::RemoveLane& e) {
    m->remove_automation_lane(p, e.lane_id);
    timeline();
  }
  void operator()(TimelineEdit::ToggleLane& e) {
    if (auto* l = lane_of(e.lane_id)) l->enabled = !l->enabled;
    timeline();
  }
  void operator()(TimelineEdit::EnsureKeyframe& e) {
    m->upsert_keyframe(p, e.target, e.frame, e.value, e.curve);
    timeline();
  }
  void operator()(TimelineEdit::EnsureColorKeyframe& e) {
    m->upsert_color_keyframe(p, e.target, e.frame, e.color, e.curve);
    timeline();
  }
  void operator()(TimelineEdit::KeyframeAllLanes& e) {
    keyframe_all_lanes(p, e.frame, e.changed_only);
    timeline();
  }
  void operator()(TimelineEdit::ClearKeyframesAtFrame& e) {
    if (m->clear_keyframes_at_frame(p, e.frame)) timeline();
  }
  void operator()(TimelineEdit::AddKeyframe& e) {
    m->add_automation_keyframe(p, e.lane_id, e.frame, e.value, e.curve);
    timeline();
  }
  void operator()(TimelineEdit::RemoveKeyframe& e) {
    m->remove_automation_keyframe(p, e.lane_id, e.keyframe_id);
    timeline();
  }
  void operator()(TimelineEdit::MoveKeyframe& e) {
    m->move_keyframes(p, {{e.lane_id, e.keyframe_id, e.new_frame, e.new_value}});
    timeline();
  }
  void operator()(TimelineEdit::RemoveKeyframes& e) {
    m->remove_automation_keyframes(p, e.keyframes);
    timeline();
  }
  void operator()(TimelineEdit::MoveKeyframes& e) {
    m->move_keyframes(p, e.moves);
    timeline();
  }
  void operator()(TimelineEdit::SetKeyframeCurve& e) {
    if (auto* l = lane_of(e.lane_id)) {
      for (auto& k : l->keyframes) {
        if (k.id == e.keyframe_id) k.curve = e.curve;
      }
    }
    timeline();
  }
  void operator()(TimelineEdit::ClearWindow& e) {
    m->clear_automation_window(p, e.output_group_id, e.start_frame, e.end_frame);
    timeline();
  }
};

bool is_audio_edit(std::size_t index) { return index >= 20 && index <= 26; }

}  // namespace

std::expected<void, ControlError> validate_audio_clip_edit(const Pipeline& p, const TimelineEdit& edit) {
  return std::visit(AudioValidator{p}, edit.value);
}

std::expected<void, ControlError> validate_timeline_edit(const Pipeline& p, const TimelineEdit& edit) {
  if (auto ok = validate_audio_clip_edit(p, edit); !ok) return ok;
  return std::visit(Validator{p}, edit.value);
}

void apply_timeline_edit(Pipeline& p, TimelineEdit edit) {
  if (auto ok = validate_audio_clip_edit(p, edit); !ok) {
    timeline_log().warn("[AudioTrack] Rejected edit: {}", ok.error().debug_text());
    return;
  }
  auto* manager = p.show.timeline_manager.get();
  if (!manager && !is_audio_edit(edit.index())) {
    timeline_log().warn("No timeline engine; timeline edit {} ignored", edit.index());
    return;
  }
  std::visit(Applier{p, manager}, edit.value);
}

void move_timeline_selection(Pipeline& p, const std::vector<TimelineClipMove>& clips,
                             const std::vector<engine::AutomationKeyframeMove>& keyframes,
                             bool with_keyframes) {
  p.marks.timeline_clips = true;
  auto* m = p.show.timeline_manager.get();
  if (!m) return;
  if (with_keyframes) {
    m->move_selection_with_keyframes(p, clips, keyframes);
    return;
  }
  if (!m->moves_keep_clips_apart(p, clips)) return;
  if (!keyframes.empty()) m->move_keyframes(p, keyframes);
  if (!clips.empty()) m->move_clips(p, clips);
}

}  // namespace quorvexia::runtime
