// Project snapshots to and from the project document.
#include "runtime/output_group/output_group.hpp"
#include "runtime/pipeline/project/document.hpp"
#include "runtime/pipeline/project/snapshot.hpp"

namespace quorvexia::runtime {

namespace {

template <class T>
Shared<T> share_value(T value) {
  return std::make_shared<const T>(std::move(value));
}

template <class T>
T copy_or_default(const Shared<T>& shared) {
  return shared ? *shared : T{};
}

}  // namespace

TimelineSettings timeline_settings_of(const engine::TimelineState& t) {
  TimelineSettings s;
  s.start_bpm = t.start_bpm;
  s.frames_per_pixel = t.frames_per_pixel;
  s.use_bpm_grid = t.use_bpm_grid;
  s.snap_enabled = t.snap_enabled;
  s.loop_enabled = t.loop_enabled;
  s.lock_clip_playback = t.lock_clip_playback;
  s.default_duration_frames = t.default_duration_frames;
  s.default_fade_in_frames = t.default_fade_in_frames;
  s.default_fade_out_frames = t.default_fade_out_frames;
  s.frame_rate = t.frame_rate;
  s.source = t.source;
  s.end_frame = t.end_frame;
  if (t.audio_track) {
    s.audio_volume = t.audio_track->volume;
    s.audio_muted = t.audio_track->muted;
  }
  return s;
}

void write_timeline_settings(const TimelineSettings& s, engine::TimelineState& t) {
  t.start_bpm = s.start_bpm;
  t.frames_per_pixel = s.frames_per_pixel;
  t.use_bpm_grid = s.use_bpm_grid;
  t.snap_enabled = s.snap_enabled;
  t.loop_enabled = s.loop_enabled;
  t.lock_clip_playback = s.lock_clip_playback;
  t.default_duration_frames = s.default_duration_frames;
  t.default_fade_in_frames = s.default_fade_in_frames;
  t.default_fade_out_frames = s.default_fade_out_frames;
  t.frame_rate = s.frame_rate;
  t.source = s.source;
  t.end_frame = s.end_frame;
}

engine::project::ProjectFile to_project_file(const ProjectSnapshot& snap) {
  engine::project::ProjectFile file;
  if (snap.output_groups) {
    for (const auto& g : *snap.output_groups) file.group_effects[g.id] = g.project_effect_chain();
  }
  if (snap.group_effects) {
    for (const auto& [id, chain] : *snap.group_effects) file.group_effects[id] = chain;
  }
  std::erase_if(file.group_effects, [](const auto& entry) {
    return entry.second.effects.empty() && entry.second.removed_default_effect_presets.empty();
  });
  if (snap.cues && !snap.cues->lists.empty()) file.cues = *snap.cues;
  file.clips = copy_or_default(snap.clips);
  if (snap.group_dmx_patches) {
    for (const auto& [id, patch] : *snap.group_dmx_patches) {
      if (!patch.is_empty()) file.group_dmx_patches.emplace(id, patch);
    }
  }

  engine::TimelineState timeline;
  timeline.clips = copy_or_default(snap.timeline_clips);
  timeline.automation_lanes = copy_or_default(snap.automation_lanes);
  timeline.markers = copy_or_default(snap.timeline_markers);
  timeline.tempo_points = copy_or_default(snap.tempo_points);
  write_timeline_settings(snap.timeline, timeline);
  engine::AudioTrackState audio{copy_or_default(snap.audio_clips), snap.timeline.audio_muted,
                                snap.timeline.audio_volume};
  if (audio.muted || !audio.clips.empty() || audio.volume != 1.0f) timeline.audio_track = std::move(audio);
  if (!(timeline == engine::TimelineState{})) file.timeline = std::move(timeline);

  file.bpm = snap.bpm;
  file.speed_multiplier = snap.speed_multiplier;
  file.bpm_source = snap.bpm_source;
  file.link_enabled = false;
  file.selected_clip = snap.selected_clip;
  if (snap.document) {
    file.custom_colors = snap.document->custom_colors;
    file.beam_view = snap.document->beam_view;
    file.max_columns = snap.document->max_columns;
    file.master_dmx_patch = snap.document->master_dmx_patch;
  }
  return file;
}

ProjectSnapshot from_project_file(const engine::project::ProjectFile& file) {
  ProjectSnapshot s;
  s.project_path = std::make_shared<const std::optional<std::string>>();
  s.selected_clip = file.selected_clip;
  s.clips = share_value(file.clips);
  s.output_groups = share_value(std::vector<output_group::OutputGroup>{});
  s.group_effects = share_value(file.group_effects);
  s.group_dmx_patches = share_value(file.group_dmx_patches);
  s.cues = share_value(file.cues.value_or(engine::CueState{}));
  const engine::TimelineState timeline = file.timeline.value_or(engine::TimelineState{});
  s.timeline_clips = share_value(timeline.clips);
  s.automation_lanes = share_value(timeline.automation_lanes);
  s.timeline_markers = share_value(timeline.markers);
  s.tempo_points = share_value(timeline.tempo_points);
  s.audio_clips =
      share_value(timeline.audio_track ? timeline.audio_track->clips : std::vector<engine::AudioClip>{});
  s.timeline = timeline_settings_of(timeline);
  s.timeline_start_bpm = timeline.start_bpm;
  s.audio_track_volume = s.timeline.audio_volume;
  s.document = share_value(
      ProjectDocument{file.custom_colors, file.beam_view, file.max_columns, file.master_dmx_patch});
  s.bpm = file.bpm;
  s.speed_multiplier = file.speed_multiplier;
  s.bpm_source = file.bpm_source;
  return s;
}

}  // namespace quorvexia::runtime
