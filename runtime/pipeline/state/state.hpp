// PipelineState: the snapshot the show thread publishes after its passes —
// what every screen, the web API and the control context read. Lists and maps
// sit behind shared pointers that successive snapshots share until the part
// really changes; a snapshot is never changed after it is sent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/clip/edit/edit_error.hpp"
#include "engine/show/cue.hpp"
#include "engine/show/tempo.hpp"
#include "engine/vectorizer/simplify.hpp"
#include "runtime/cue/cue_manager.hpp"
#include "runtime/dac/dac_device.hpp"
#include "runtime/midi/event.hpp"
#include "runtime/osc/event.hpp"
#include "runtime/pipeline/project/timeline_settings.hpp"
#include "runtime/pipeline/state/receipts.hpp"
#include "runtime/pipeline/state/recording_events.hpp"
#include "runtime/pipeline/undo/notice.hpp"

// The state holds its lists through shared pointers, so it names their
// element types without their headers: a reader includes the model headers
// of the parts it reads.
namespace quorvexia::dac {
struct EnabledDacTypes;
}  // namespace quorvexia::dac
namespace quorvexia::engine {
struct AudioClip;
struct AutomationLane;
struct TempoPoint;
struct TimelineClip;
struct TimelineMarker;
}  // namespace quorvexia::engine
namespace quorvexia::engine::clip {
struct Clip;
}  // namespace quorvexia::engine::clip
namespace quorvexia::engine::fx {
struct EffectChain;
using GroupEffects = std::map<std::uint32_t, EffectChain>;
}  // namespace quorvexia::engine::fx
namespace quorvexia::engine::laser {
struct Laser;
}  // namespace quorvexia::engine::laser
namespace quorvexia::engine::laser_profile {
struct LaserProfile;
}  // namespace quorvexia::engine::laser_profile
namespace quorvexia::engine::project {
struct OgDmxConfig;
}  // namespace quorvexia::engine::project
namespace quorvexia::runtime::dac {
struct DacArmingState;
struct OutputObserver;
}  // namespace quorvexia::runtime::dac
namespace quorvexia::runtime::output_group {
struct OutputGroup;
}  // namespace quorvexia::runtime::output_group

namespace quorvexia::runtime {

struct ProjectDocument;
struct PresentedFrame;
using ClipEditError = engine::clip::ClipEditError;

template <class T>
using Shared = std::shared_ptr<const T>;

// One DAC as published.
struct DacState {
  dac::DacDevice device;
  std::optional<std::string> last_error;
  bool connected = false;
  bool connecting = false;
  bool permission_error = false;
  bool pps_rejected = false;
  friend bool operator==(const DacState&, const DacState&) = default;
};

enum class DacConnectionStatus : std::uint8_t {
  NoDac = 0,
  Missing = 1,
  Disconnected = 2,
  Connecting = 3,
  Unavailable = 4,
  Connected = 5,
};

// "no_dac", "missing", "disconnected", "connecting", "unavailable", "connected".
std::string_view text(DacConnectionStatus status);
// The status of a laser's DAC in a published DAC list; the first entry with
// the laser's DAC name decides.
DacConnectionStatus dac_connection_status(const engine::laser::Laser& laser, std::span<const DacState> dacs);

// The show loop's copy of the command counters.
struct CommandQueueSnapshot {
  std::uint64_t queued = 0;
  std::uint64_t peak_queued = 0;
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t send_failures = 0;
  std::uint64_t saturated_passes = 0;
  std::uint64_t last_batch_len = 0;
  std::uint64_t last_batch_micros = 0;
  friend bool operator==(const CommandQueueSnapshot&, const CommandQueueSnapshot&) = default;
};

// A clip-edit batch's outcome as the sender learns it.
struct ClipEditStatus {
  enum class Kind : std::uint8_t {
    EditFailed,
    ClipNotFound,
    EmptyBatch,
    BatchTooLarge,
    TooManyStructuralEdits,
    Applied,
    PartiallyApplied,
  };
  Kind kind = Kind::Applied;
  std::optional<ClipEditError> error;  // with EditFailed
  friend bool operator==(const ClipEditStatus&, const ClipEditStatus&) = default;
};

struct ClipEditReceipt {
  std::vector<std::uint64_t> applied;  // ids the batch created, in batch order
  ClipEditStatus status;
  std::size_t failed_index = 0;
  std::uint64_t token = 0;
  friend bool operator==(const ClipEditReceipt&, const ClipEditReceipt&) = default;
};

// The project as the show thread holds it; its bulky parts are the same
// shared values the state carries.
struct ProjectSnapshot {
  Shared<std::vector<engine::clip::Clip>> clips;
  Shared<std::vector<output_group::OutputGroup>> output_groups;
  Shared<engine::CueState> cues;
  Shared<std::vector<engine::TimelineClip>> timeline_clips;
  Shared<std::vector<engine::TimelineMarker>> timeline_markers;
  Shared<std::vector<engine::TempoPoint>> tempo_points;
  Shared<std::vector<engine::AutomationLane>> automation_lanes;
  Shared<std::vector<engine::AudioClip>> audio_clips;
  float bpm = 120.0f;
  engine::BpmSource bpm_source = engine::BpmSource::Internal;
  double timeline_start_bpm = 120.0;
  std::uint64_t timecode_signal_timeout_ms = 500;
  float audio_track_volume = 1.0f;
  float speed_multiplier = 1.0f;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_cell;  // (column, row)
  std::uint64_t project_revision = 0;
  std::uint64_t saved_revision = 0;
  std::uint64_t project_generation = 0;
  std::uint64_t project_edits_applied = 0;

  // What a saved project holds besides the above.
  std::shared_ptr<const std::optional<std::string>> project_path;
  std::optional<std::uint64_t> selected_clip;
  Shared<engine::fx::GroupEffects> group_effects;  // remembered chains of groups not live
  Shared<std::map<std::uint32_t, engine::project::OgDmxConfig>> group_dmx_patches;
  TimelineSettings timeline;
  Shared<ProjectDocument> document;
};

// A recording session the recorders hold, capturing or finishing its files.
struct RecordingSessionState {
  std::uint64_t id = 0;
  std::uint64_t captured_frames = 0;
  std::uint64_t dropped_frames = 0;
  bool started = false;     // its writers are ready
  bool finalizing = false;  // stopped, its files still being finished
  friend bool operator==(const RecordingSessionState&, const RecordingSessionState&) = default;
};

struct PipelineState {
  // Project and commands.
  ProjectSnapshot project;
  CommandReceipts command_receipts;
  CommandQueueSnapshot command_queue;

  // Selected clip.
  std::optional<std::uint64_t> selected_clip_id;
  double selected_clip_position = 0.0;

  // Clips, lasers, groups, DACs.
  Shared<std::vector<engine::clip::Clip>> clips;
  Shared<std::vector<engine::laser::Laser>> lasers;
  Shared<std::vector<output_group::OutputGroup>> output_groups;
  Shared<std::vector<engine::laser_profile::LaserProfile>> laser_profiles;
  Shared<std::vector<DacState>> dacs;
  Shared<std::vector<dac::DacArmingState>> dac_arming;
  std::uint64_t laser_setup_revision = 0;
  Shared<std::map<std::uint32_t, std::uint64_t>> laser_routing;
  Shared<std::map<std::uint32_t, float>> laser_opacity;
  Shared<std::map<std::uint32_t, std::uint64_t>> group_assignments;
  Shared<std::vector<std::pair<std::uint64_t, std::uint32_t>>> created_groups;
  // (token, id) of the newest cue lists and cues made on request.
  Shared<std::vector<std::pair<std::uint64_t, std::uint64_t>>> created_cues;
  std::optional<TempoAdoptionNotice> tempo_adoption;
  std::uint64_t project_replacements = 0;
  bool blackout = false;
  std::uint8_t test_pattern = 0;
  float output_level = 1.0f;
  // Shared: the set is rebuilt only when the host changes it.
  Shared<::quorvexia::dac::EnabledDacTypes> enabled_dac_types;
  // What the lasers were really sent: the lasers overloaded within the last
  // second (ascending), the frame last handed to each laser's DAC by laser
  // id, and each DAC's output observer by DAC name (read under its lock).
  Shared<std::vector<std::uint32_t>> overloaded_lasers;
  Shared<std::unordered_map<std::uint32_t, PresentedFrame>> presented_frames;
  Shared<std::unordered_map<std::string, std::shared_ptr<dac::OutputObserver>>> dac_observers;

  // Previews: each output group's preview frame and, for those groups, the
  // effective opacity; the newest frame of every clip. Shared again until a
  // frame (by identity) or an opacity changes.
  Shared<std::unordered_map<std::uint32_t, engine::vectorizer::PointFrame>> group_frames;
  Shared<std::unordered_map<std::uint32_t, float>> group_opacity;
  Shared<std::unordered_map<std::uint64_t, engine::vectorizer::PointFrame>> clip_frames;
  // Clips rendered for a preview request since the previous state; null
  // when none.
  Shared<std::vector<std::uint64_t>> preview_rendered_clips;

  // Audio.
  Shared<std::vector<std::string>> audio_input_devices;
  std::optional<std::string> audio_source_id;
  Shared<std::vector<engine::AudioClip>> audio_clips;

  // Recording, undo, cues, timeline.
  SharedLog<RecordingEvent> recording_events;
  Shared<std::vector<std::string>> recorded_files;
  // Whether a writer still records, and the sessions the recorders hold.
  bool recording_in_progress = false;
  Shared<std::vector<RecordingSessionState>> recording_sessions;
  Shared<std::vector<ClipEditReceipt>> clip_edit_receipts;
  std::optional<std::string> undo_label;
  std::optional<std::string> redo_label;
  std::optional<UndoNotice> undo_notice;  // the newest undo or redo
  // Counts the undo and redo steps applied; a new count is a new notice.
  std::uint64_t undo_steps_applied = 0;
  Shared<engine::CueState> cues;
  // Cue playback and the index of the current cue in the active list.
  CuePlayback cue_playback = CuePlayback::Stopped;
  std::optional<std::uint64_t> current_cue_index;
  Shared<std::vector<engine::TimelineClip>> timeline_clips;
  Shared<std::vector<engine::TimelineMarker>> timeline_markers;
  Shared<std::vector<engine::TempoPoint>> tempo_points;
  Shared<std::vector<engine::AutomationLane>> automation_lanes;
  // The timecode transport's position in frames, its frame rate, whether it
  // plays, and the timeline's end frame when one is set.
  std::uint64_t timecode_position = 0;
  engine::FrameRate timecode_rate = engine::FrameRate::Fps30NonDrop;
  bool timecode_playing = false;
  std::optional<std::uint64_t> timeline_end_frame;
  // The undo history: whether a step can be undone or redone, and its
  // revision (moves on with every change of the history).
  bool can_undo = false;
  bool can_redo = false;
  std::uint64_t history_generation = 0;
  // The layer selected in the selected clip, and whether any DAC is armed.
  std::optional<std::uint64_t> selected_layer_id;
  bool any_armed = false;
  // The output group the group panel has focused, if any.
  std::optional<std::uint32_t> focused_output_group;

  // Control inputs: the switched-on MIDI ports, the recent MIDI events
  // (oldest first) and the newest OSC message. Null until the inputs report.
  Shared<std::vector<std::string>> midi_input_ports;
  Shared<std::vector<std::string>> midi_output_ports;
  Shared<std::vector<std::string>> midi_clock_ports;
  Shared<std::vector<MidiEvent>> midi_recent_events;
  Shared<OscEvent> osc_latest_event;

  // Clock and tick rate.
  float bpm = 120.0f;
  float base_bpm = 120.0f;  // the project's own tempo, whatever drives the beat
  float beat_phase = 0.0f;
  double total_beats = 0.0;
  std::uint32_t beat_in_bar = 0;
  std::uint32_t bar_in_pattern = 0;
  std::uint32_t frame_rate = 0;
  std::uint32_t effective_frame_rate = 0;
  std::optional<float> measured_tick_rate;
  engine::BpmSource bpm_source = engine::BpmSource::Internal;
  bool bpm_from_timeline = false;
  std::uint64_t link_peers = 0;
  std::uint64_t state_builds = 0;
  std::uint64_t frame_count = 0;  // show ticks run

  // The state before the show thread has published one, and the one
  // validators run against: empty show, 120 BPM, every DAC type enabled.
  static PipelineState make_default();

  // The selected clip of this snapshot, if any.
  const engine::clip::Clip* selected_clip() const;
  // Armed and connected with its point rate accepted.
  bool laser_is_live(const engine::laser::Laser& laser) const;

  // The active cue list's settings, with fallbacks without one.
  bool cue_loop_enabled() const;
  engine::CueDurationMode cue_duration_mode() const;
  std::optional<float> cue_default_fade_in() const;
  std::optional<float> cue_default_duration() const;
  std::optional<float> cue_default_fade_out() const;
  std::optional<engine::ClipTransition> cue_default_transition() const;
  std::span<const engine::CueItem> cue_items() const;
};

}  // namespace quorvexia::runtime
