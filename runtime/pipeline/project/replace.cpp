// Project replacement.
#include "runtime/pipeline/project/replace.hpp"

#include <algorithm>

#include "engine/clip/model/clip.hpp"
#include "engine/project/project_file.hpp"
#include "engine/util/log.hpp"
#include "runtime/cue/cue_manager.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/project/document.hpp"
#include "runtime/pipeline/project/snapshot.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"
#include "runtime/pipeline/undo/history.hpp"

namespace quorvexia::runtime {

namespace {
const engine::log::Logger& project_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::project");
  return logger;
}

void select_after_replace(Pipeline& p, std::optional<std::uint64_t> wanted) {
  const engine::clip::Clip* clip = wanted ? p.find_clip(*wanted) : nullptr;
  if (!clip && !p.clips.empty()) clip = &p.clips.front();
  p.selected_cell.reset();
  p.selected_layer.reset();
  if (clip) {
    p.selected_cell = engine::clip::GridCell{clip->column, clip->row};
    auto visible =
        std::find_if(clip->layers.begin(), clip->layers.end(), [](const auto& l) { return l.visible; });
    if (visible != clip->layers.end()) {
      p.selected_layer = visible->id;
    } else if (!clip->layers.empty()) {
      p.selected_layer = clip->layers.front().id;
    }
  }
  p.show.surfaces->send_clip_selection_feedback(clip ? std::optional(clip->id) : std::nullopt);
}
}  // namespace

void replace_project(Pipeline& p, engine::project::ProjectFile file, ProjectIdentity identity) {
  auto& s = p.show;
  s.project_path = std::make_shared<const std::optional<std::string>>(std::move(identity.path));
  p.services.output_hooks->invalidate_raster_jobs(p);
  p.clip_handlers.clear();
  p.clip_frames.clear();
  p.output.clear_frame_cache();
  p.output.clear_epochs();

  p.output_groups->clear_all_tweens();
  p.output_groups->clear_all_assignments();

  // A clip coming back with the project continues its modulator and routing
  // ids past every id the show has seen for it.
  for (const std::uint64_t id : prepare_clips(p.clip_identities, file.clips)) {
    project_log().error("Rejected clip {} with invalid modulation identities", id);
  }
  p.clips = std::move(file.clips);
  p.marks.clips = true;
  select_after_replace(p, file.selected_clip);

  // The default effects of new output groups come from the effect preset
  // library, which is not part of the show thread yet.
  p.output_groups->set_group_effects(std::move(file.group_effects));
  p.group_dmx_patches = std::make_shared<const std::map<std::uint32_t, engine::project::OgDmxConfig>>(
      std::move(file.group_dmx_patches));

  s.bpm_state.set_bpm(file.bpm);
  p.speed_multiplier = std::clamp(file.speed_multiplier, 0.0f, 8.0f);
  p.bpm_source = file.bpm_source;
  if (file.bpm_source == engine::BpmSource::Link) {
    if (!s.link->is_enabled()) {
      s.link->enable(file.bpm);
    } else if (s.link->snapshot().peers == 0) {
      s.link->set_tempo(file.bpm);
    }
  } else if (s.link->is_enabled()) {
    s.link->disable();
  }

  engine::CueState cues = file.cues.value_or(engine::CueState{});
  if (s.cue_manager) {
    s.cue_manager->stop(p.cues);
    s.cue_manager->set_state_preserve_runtime(p.cues, std::move(cues));
  } else {
    p.cues = std::move(cues);
  }
  prune_dangling_cue_clips(p);
  p.marks.cues = true;
  apply_cue_assignments(p);

  const engine::TimelineState timeline = std::move(file.timeline).value_or(engine::TimelineState{});
  if (s.clip_loop) {
    end_clip_loop(p);
    s.surfaces->send_timecode_feedback();
  }
  s.loop_clip_item.reset();
  s.timeline_preview_groups.clear();
  const TimelineSettings settings = timeline_settings_of(timeline);
  s.timecode.set_frame_rate(settings.frame_rate);
  if (settings.source != s.timecode.source) s.timecode.reset_chase();
  s.timecode.set_source(settings.source);
  s.timecode.loop_enabled = settings.loop_enabled;

  engine::AudioTrackState audio = timeline.audio_track.value_or(engine::AudioTrackState{});
  ControlCommand replace_audio{ControlCommand::Audio{AudioTrackCommand{
      AudioTrackCommand::ReplaceAudioTrack{make_box<engine::AudioTrackState>(std::move(audio))}}}};
  p.services.handlers->handle_control_command(p, std::move(replace_audio));

  s.timeline = settings;
  p.timeline_clips = timeline.clips;
  p.automation_lanes = timeline.automation_lanes;
  p.timeline_markers = timeline.markers;
  p.tempo_points = timeline.tempo_points;
  p.marks.timeline_clips = p.marks.timeline_markers = p.marks.tempo_points = true;

  s.document = std::make_shared<const ProjectDocument>(ProjectDocument{
      std::move(file.custom_colors), std::move(file.beam_view), file.max_columns, file.master_dmx_patch});
  s.master_dmx_patch = file.master_dmx_patch;
  ++p.project_generation;
  s.last_save_sequence = 0;
  *p.undo_history = UndoHistory{};
  p.undo_notice.reset();
  ++s.project_replacements;
  p.saved_revision = p.project_revision;
  project_log().info("Project replaced with {} clips", p.clips.size());
}

}  // namespace quorvexia::runtime
