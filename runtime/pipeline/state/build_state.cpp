// Building the published state: shared parts handed out again until their
// owner marks them changed, per-tick tables moved out, queued recording
// events turned into log entries, laser-setup changes counted, and the
// audio-device scan started and polled without ever waiting for it.
#include <algorithm>
#include <cmath>

#include "engine/util/log.hpp"
#include "runtime/cue/cue_manager.hpp"
#include "runtime/midi/show_midi.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/project/document.hpp"
#include "runtime/pipeline/recording/worker.hpp"
#include "runtime/pipeline/recording/writers.hpp"
#include "runtime/pipeline/undo/history.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& state_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline");
  return logger;
}

constexpr auto kAudioScanWait = std::chrono::seconds(2);

template <class T>
Shared<T> share(T value) {
  return std::make_shared<const T>(std::move(value));
}

// An empty container shared by every state: an idle show's per-tick tables
// cost no allocation.
template <class T>
Shared<T> share_or_empty(T value) {
  static const Shared<T> empty = std::make_shared<const T>();
  return value.empty() ? empty : share(std::move(value));
}

// Replaces `published` when `current` differs from it; true when it did.
template <class T>
bool republish_if_different(Shared<std::vector<T>>& published, const std::vector<T>& current) {
  if (published && *published == current) return false;
  published = share(current);
  return true;
}

// The sessions of the recorders' writers, each once in the order met:
// capturing writers first, then those finishing their files. Without any
// writer the one empty list is shared and nothing is allocated.
Shared<std::vector<RecordingSessionState>> recording_sessions_of(const recording::RecordingSinks& r) {
  static const auto kNone = std::make_shared<const std::vector<RecordingSessionState>>();
  if (r.active_point_workers.empty() && r.pixel_sinks.empty() && r.finalizing_point_workers.empty() &&
      r.finalizing_pixel_sinks.empty()) {
    return kNone;
  }
  auto sessions = std::make_shared<std::vector<RecordingSessionState>>();
  const auto add = [&](std::uint64_t id, std::uint64_t captured, std::uint64_t dropped, bool ready,
                       bool finalizing) {
    auto it = std::find_if(sessions->begin(), sessions->end(), [&](const auto& s) { return s.id == id; });
    if (it == sessions->end()) it = sessions->insert(sessions->end(), RecordingSessionState{id, 0, 0, true, true});
    it->captured_frames += captured;
    it->dropped_frames += dropped;
    it->started = it->started && ready;
    it->finalizing = it->finalizing && finalizing;
  };
  for (const auto& w : r.active_point_workers) {
    add(w.session(), w.flags()->captured.load(), w.dropped_frames(), w.is_ready(), false);
  }
  for (const auto& [key, sink] : r.pixel_sinks) {
    add(sink->recording_session_id(), 0, sink->dropped_frames(), sink->is_ready(), false);
  }
  for (const auto& w : r.finalizing_point_workers) {
    add(w.session(), w.flags()->captured.load(), w.dropped_frames(), true, true);
  }
  for (const auto& sink : r.finalizing_pixel_sinks) {
    add(sink->recording_session_id(), 0, sink->dropped_frames(), true, true);
  }
  return sessions;
}

std::uint32_t beat_count(double beats) {
  if (!(beats > 0.0)) return 0;
  if (beats >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(beats);
}

// Drains one queue of recording events; false when the log is full and the
// rest must wait for a later build.
bool drain_recording_queue(RecordingEvents& events,
                           std::deque<std::pair<std::uint64_t, RecordingEventKind>>& queue) {
  while (!queue.empty()) {
    if (events.live_after_retiring() >= RecordingEvents::kLiveLimit) return false;
    auto& [session, kind] = queue.front();
    if (!events.push(session, std::move(kind))) return false;
    queue.pop_front();
  }
  return true;
}

using engine::vectorizer::PointFrame;

// The frame a group's preview shows: a member laser in test mode shows the
// test pattern at full opacity; else the clip the preview override puts on
// the group, the first member laser's frame of the last tick, or the frame
// of the clip the group shows, at the group's effective opacity.
std::optional<Pipeline::Published::GroupPreview> group_preview(const Pipeline& p,
                                                               const output_group::OutputGroup& group) {
  const auto& paths = p.tick.laser_path_frames;
  const auto& test_lasers = p.output.test_mode_lasers();
  for (const std::uint32_t laser : group.laser_ids) {
    if (!test_lasers.contains(laser)) continue;
    if (const auto it = paths.find(laser); it != paths.end()) return Pipeline::Published::GroupPreview{group.id, &it->second, 1.0f};
  }
  const float opacity = p.output_groups->group_effective_opacity(group.id);
  auto clip_frame = [&](std::uint64_t clip) -> const PointFrame* {
    const auto it = p.clip_frames.find(clip);
    return it == p.clip_frames.end() ? nullptr : &it->second;
  };
  const PointFrame* frame = nullptr;
  if (const auto& preview = p.output_groups->preview_override(); preview && preview->group_id == group.id) {
    frame = clip_frame(preview->clip_id);
  } else {
    for (const std::uint32_t laser : group.laser_ids) {
      if (const auto it = paths.find(laser); it != paths.end()) {
        frame = &it->second;
        break;
      }
    }
    if (!frame) {
      if (const auto clip = p.output_groups->group_visible_clip_id(group.id)) frame = clip_frame(*clip);
    }
  }
  if (!frame) return std::nullopt;
  return Pipeline::Published::GroupPreview{group.id, frame, opacity};
}

// Whether `published` holds exactly these frames, by identity.
template <class Key>
bool same_frames(const Shared<std::unordered_map<Key, PointFrame>>& published,
                 const std::unordered_map<Key, PointFrame>& current) {
  if (!published || published->size() != current.size()) return false;
  for (const auto& [id, frame] : current) {
    const auto it = published->find(id);
    if (it == published->end() || it->second.shared() != frame.shared()) return false;
  }
  return true;
}

// The previews' maps are made again only when a frame or an opacity
// changed, so a steady show hands out the same maps without allocating.
void publish_previews(Pipeline& p, PipelineState& s) {
  auto& published = p.published;
  auto& chosen = published.group_previews;
  chosen.clear();
  for (const output_group::OutputGroup& group : p.output_groups->group_list()) {
    if (auto preview = group_preview(p, group); preview && !preview->frame->points().empty())
      chosen.push_back(*preview);
  }
  bool same = published.group_frames && published.group_opacity && published.group_frames->size() == chosen.size();
  for (std::size_t i = 0; same && i < chosen.size(); ++i) {
    const auto frame = published.group_frames->find(chosen[i].group);
    const auto opacity = published.group_opacity->find(chosen[i].group);
    same = frame != published.group_frames->end() && frame->second.shared() == chosen[i].frame->shared() &&
           opacity != published.group_opacity->end() && opacity->second == chosen[i].opacity;
  }
  if (!same) {
    std::unordered_map<std::uint32_t, PointFrame> frames;
    std::unordered_map<std::uint32_t, float> opacities;
    for (const auto& c : chosen) {
      frames.emplace(c.group, *c.frame);
      opacities.emplace(c.group, c.opacity);
    }
    published.group_frames = share_or_empty(std::move(frames));
    published.group_opacity = share_or_empty(std::move(opacities));
  }
  if (!same_frames(published.clip_frames, p.clip_frames)) published.clip_frames = share_or_empty(p.clip_frames);
  s.group_frames = published.group_frames;
  s.group_opacity = published.group_opacity;
  s.clip_frames = published.clip_frames;
}

}  // namespace

PipelineState Pipeline::build_state() {
  ++state_builds;
  PipelineState s;

  // Clock values from the show's own tempo.
  s.bpm = show.bpm_state.bpm();
  s.base_bpm = show.bpm_state.bpm();
  s.total_beats = total_beats;
  double phase = std::fmod(total_beats, 1.0);
  if (phase < 0.0) phase += 1.0;
  s.beat_phase = static_cast<float>(phase);
  s.beat_in_bar = beat_count(total_beats) & 3u;
  s.bar_in_pattern = beat_count(total_beats * 0.25) & 3u;

  // Recording events, in queue order; a full log leaves the rest queued.
  (void)(drain_recording_queue(recording_events, recording_queues.files_written) &&
         drain_recording_queue(recording_events, recording_queues.statuses) &&
         drain_recording_queue(recording_events, recording_queues.failures) &&
         drain_recording_queue(recording_events, recording_queues.writer_failures));
  recording_events.retire_acknowledged();
  s.recording_events = recording_events.log();

  if (marks.clips || !published.clips) {
    published.clips = share(clips);
    marks.clips = false;
  }

  // Lasers, groups and profiles: a change counts only when the lists differ.
  if (lasers.dirty() || !published.lasers) {
    const bool first = !published.lasers;
    if (republish_if_different(published.lasers, lasers.laser_list()) && !first) ++laser_setup_revision;
    lasers.clear_dirty();
  }
  if (output_groups->changed() || !published.output_groups) {
    const bool first = !published.output_groups;
    if (republish_if_different(published.output_groups, output_groups->groups()) && !first)
      ++laser_setup_revision;
    output_groups->clear_changed();
  }
  if (laser_profiles.dirty() || !published.laser_profiles) {
    const bool first = !published.laser_profiles;
    if (republish_if_different(published.laser_profiles, laser_profiles.profile_list()) && !first) {
      ++laser_setup_revision;
    }
    laser_profiles.clear_dirty();
  }

  // Audio input devices: a requested scan is started here and polled on
  // every build; the show thread never waits for it.
  bool devices_changed = !published.audio_input_devices;
  if (marks.audio_rescan) {
    marks.audio_rescan = false;
    if (services.audio_scanner && !audio_scan) {
      audio_scan.emplace(
          PendingAudioScan{services.audio_scanner->scan_input_devices(), clock().now(), false});
    }
    devices_changed = true;
  }
  if (audio_scan) {
    auto result = audio_scan->result.try_receive();
    if (result) {
      audio_input_devices = std::move(*result);
      audio_scan.reset();
      devices_changed = true;
    } else if (result.error() == engine::RecvError::Disconnected) {
      audio_scan.reset();
    } else if (!audio_scan->warned && clock().now() - audio_scan->started >= kAudioScanWait) {
      audio_scan->warned = true;
      state_log().warn("Audio input device scan still running after {}; continuing without it",
                       ::quorvexia::dac::duration_text(kAudioScanWait));
    }
  }
  if (devices_changed) published.audio_input_devices = share(audio_input_devices);

  const std::optional<std::uint64_t> dac_revision = services.dacs->state_revision();
  const bool dacs_moved = !dac_revision || dac_revision != published.dac_revision;
  if (marks.dacs || !published.dacs || (dac_revision && dacs_moved)) {
    published.dacs = share(services.dacs->dac_states());
    marks.dacs = false;
  }
  // Arming is read fresh whenever the set may have moved.
  if (dacs_moved || !published.dac_arming)
    published.dac_arming = share_or_empty(services.dacs->arming_states());
  published.dac_revision = dac_revision;
  if (marks.cues || !published.cues) {
    published.cues = share(cues);
    marks.cues = false;
  }
  if (marks.clip_edit_receipts || !published.clip_edit_receipts) {
    published.clip_edit_receipts =
        share(std::vector<ClipEditReceipt>(clip_edit_receipts.begin(), clip_edit_receipts.end()));
    marks.clip_edit_receipts = false;
  }
  if (marks.timeline_clips || !published.timeline_clips) {
    published.timeline_clips = share(timeline_clips);
    published.automation_lanes = share(automation_lanes);
    marks.timeline_clips = false;
  }
  if (marks.timeline_markers || !published.timeline_markers) {
    published.timeline_markers = share(timeline_markers);
    marks.timeline_markers = false;
  }
  if (marks.tempo_points || !published.tempo_points) {
    published.tempo_points = share(tempo_points);
    marks.tempo_points = false;
  }
  if (marks.audio_clips || !published.audio_clips) {
    published.audio_clips = share(audio_clips);
    if (held_audio_clips.empty()) {
      published.project_audio_clips = published.audio_clips;
    } else {
      std::vector<engine::AudioClip> merged = audio_clips;
      merged.insert(merged.end(), held_audio_clips.begin(), held_audio_clips.end());
      std::stable_sort(merged.begin(), merged.end(),
                       [](const engine::AudioClip& a, const engine::AudioClip& b) { return a.id < b.id; });
      published.project_audio_clips = share(std::move(merged));
    }
    marks.audio_clips = false;
  }
  if (!published.recorded_files || published.recorded_files_count != recorded_files.size()) {
    published.recorded_files = share(recorded_files);
    published.recorded_files_count = recorded_files.size();
  }

  // Output: the tick's tables move out.
  s.laser_routing = share_or_empty(std::exchange(laser_routing, {}));
  s.laser_opacity = share_or_empty(std::exchange(laser_opacity, {}));
  s.dac_arming = published.dac_arming;
  s.created_groups = output_groups->created_groups();
  s.overloaded_lasers = output_stage.overloaded_lasers();
  s.presented_frames = output_stage.presented_frames();
  s.dac_observers = services.dacs->observers();
  std::map<std::uint32_t, std::uint64_t> assignments;
  for (const auto& g : *published.output_groups) {
    if (auto clip = output_groups->group_visible_clip_id(g.id)) assignments.emplace(g.id, *clip);
  }
  s.group_assignments = share_or_empty(std::move(assignments));
  publish_previews(*this, s);
  if (auto& served = sources.preview_leases.served_clips; !served.empty()) {
    s.preview_rendered_clips = std::make_shared<const std::vector<std::uint64_t>>(served);
    served.clear();
  }

  // Measured tick rate over the newest tick instants.
  if (tick_instants.size() >= 2) {
    const double span = ::quorvexia::dac::to_seconds(tick_instants.back() - tick_instants.front());
    if (span > 0.0) s.measured_tick_rate = static_cast<float>((tick_instants.size() - 1) / span);
  }

  s.selected_clip_id = selected_clip_id();
  s.selected_clip_position = total_beats;
  s.focused_output_group = focused_output_group;
  if (services.midi) {
    const auto& ports = services.midi->ports();
    s.midi_input_ports = ports.inputs;
    s.midi_output_ports = ports.outputs;
    s.midi_clock_ports = ports.clocks;
    s.midi_recent_events = services.midi->processor().recent_events();
  }

  s.clips = published.clips;
  s.lasers = published.lasers;
  s.output_groups = published.output_groups;
  s.laser_profiles = published.laser_profiles;
  s.dacs = published.dacs;
  s.laser_setup_revision = laser_setup_revision;
  s.blackout = output.blackout();
  s.output_level = output.output_brightness();
  s.test_pattern = static_cast<std::uint8_t>(output.test_pattern());
  s.enabled_dac_types = enabled_dac_types;
  s.audio_input_devices = published.audio_input_devices;
  s.audio_source_id = audio_source_id;
  s.audio_clips = published.audio_clips;
  s.recorded_files = published.recorded_files;
  s.recording_in_progress = recording.writer_count() > 0;
  s.recording_sessions = recording_sessions_of(recording);
  s.clip_edit_receipts = published.clip_edit_receipts;
  if (undo_labels_revision != undo_history->revision()) {
    // The next undo closes the open step first: it is the one undone.
    const UndoEntry* next_undo = undo_history->open_entry();
    if (!next_undo && !undo_history->undo_steps().empty()) next_undo = &undo_history->undo_steps().back();
    undo_label = next_undo ? std::optional(undo_subject(*next_undo)) : std::nullopt;
    redo_label = undo_history->redo_steps().empty()
                     ? std::nullopt
                     : std::optional(undo_subject(undo_history->redo_steps().back()));
    undo_labels_revision = undo_history->revision();
  }
  s.undo_label = undo_label;
  s.redo_label = redo_label;
  s.undo_notice = undo_notice;
  s.can_undo = undo_label.has_value();
  s.can_redo = redo_label.has_value();
  s.history_generation = undo_history->revision();
  s.selected_layer_id = selected_layer;
  s.any_armed = any_armed;
  s.undo_steps_applied = undo_steps_applied;
  s.cues = published.cues;
  if (const CueManager* cue_manager = show.cue_manager.get()) {
    s.cue_playback = cue_manager->playback();
    if (auto current = cue_manager->current()) s.current_cue_index = *current;
  }
  s.timecode_position = show.timecode.frames;
  s.timecode_rate = show.timecode.rate;
  s.timecode_playing = show.timecode.playing();
  s.timeline_end_frame = show.timeline.end_frame;
  s.timeline_clips = published.timeline_clips;
  s.timeline_markers = published.timeline_markers;
  s.tempo_points = published.tempo_points;
  s.automation_lanes = published.automation_lanes;
  s.frame_rate = frame_rate;
  s.effective_frame_rate = frame_rate;
  s.bpm_source = bpm_source;
  s.bpm_from_timeline = bpm_source == engine::BpmSource::Timeline;
  s.state_builds = state_builds;
  s.frame_count = frame_count;
  s.command_queue = command_queue_snapshot;
  s.command_receipts = command_receipts;

  s.project.clips = published.clips;
  s.project.output_groups = published.output_groups;
  s.project.cues = published.cues;
  s.project.timeline_clips = published.timeline_clips;
  s.project.timeline_markers = published.timeline_markers;
  s.project.tempo_points = published.tempo_points;
  s.project.automation_lanes = published.automation_lanes;
  s.project.audio_clips = published.project_audio_clips;
  s.project.bpm = show.bpm_state.bpm();
  s.project.bpm_source = bpm_source;
  s.project.timecode_signal_timeout_ms = show.ltc.freewheel_ms;
  s.project.speed_multiplier = speed_multiplier;
  if (selected_cell) s.project.selected_cell = std::make_pair(selected_cell->column, selected_cell->row);
  s.project.project_revision = project_revision;
  s.project.saved_revision = saved_revision;
  s.project.project_generation = project_generation;
  s.project.project_edits_applied = project_edits_applied;
  s.created_cues = show.cue_creations;
  s.tempo_adoption = show.tempo_adoption;
  s.project_replacements = show.project_replacements;
  s.project.project_path = show.project_path;
  s.project.selected_clip = s.selected_clip_id;
  s.project.group_effects = output_groups->detached_effects();
  s.project.group_dmx_patches = group_dmx_patches;
  s.project.timeline = show.timeline;
  s.project.document = show.document;
  return s;
}

}  // namespace quorvexia::runtime
