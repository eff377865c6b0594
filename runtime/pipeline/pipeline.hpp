// Pipeline: the show thread's whole state, owned by the show thread for its
// life. Every tick phase and every command handler is an operation on it;
// none of them takes a lock.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/clip/model/grid_cell.hpp"
#include "engine/laser/laser_manager.hpp"
#include "engine/laser_profile/laser_profile_manager.hpp"
#include "engine/pipeline/output/coordinator.hpp"
#include "engine/project/dmx_patch.hpp"
#include "engine/show/cue.hpp"
#include "engine/show/timeline.hpp"
#include "engine/util/channel.hpp"
#include "engine/util/doorbell_channel.hpp"
#include "engine/util/ring_channel.hpp"
#include "runtime/dac/connection/heartbeat.hpp"
#include "runtime/pipeline/clips/clip_handlers.hpp"
#include "runtime/pipeline/clips/handler_revisions.hpp"
#include "runtime/pipeline/clips/hooks.hpp"
#include "runtime/pipeline/clips/identity.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/handlers/command_handlers.hpp"
#include "runtime/pipeline/loop/warmup.hpp"
#include "runtime/pipeline/output/hooks.hpp"
#include "runtime/pipeline/output/tick_output.hpp"
#include "runtime/pipeline/recording/sinks.hpp"
#include "runtime/pipeline/render/graph_preview.hpp"
#include "runtime/pipeline/services.hpp"
#include "runtime/pipeline/state/receipts.hpp"
#include "runtime/pipeline/state/recording_events.hpp"
#include "runtime/pipeline/state/state.hpp"
#include "runtime/pipeline/tick/clip_sources.hpp"
#include "runtime/pipeline/tick/show_control.hpp"
#include "runtime/pipeline/tick/tick_tables.hpp"
#include "runtime/pipeline/undo/notice.hpp"

namespace quorvexia::engine::clip {
struct Clip;
}  // namespace quorvexia::engine::clip

namespace quorvexia::runtime::output_group {
class OutputGroupManager;
struct OutputGroup;
}  // namespace quorvexia::runtime::output_group

namespace quorvexia::runtime {

class ClipRuntimes;
class ControlInputs;
class LaserSetupRules;
class TimecodeReaders;
class UndoHistory;
struct PipelineConfig;
struct UndoEntry;

// The show thread's two channels: commands in from any thread (the loop
// sleeps on them until its next tick is due) and states out through one
// slot. Neither locks or allocates on the show thread's side.
inline constexpr std::size_t kCommandQueueCapacity = 4096;
using CommandReceiver = engine::DoorbellReceiver<PipelineCommand>;
using StateSender = engine::RingSender<PipelineState>;
using StateReceiver = engine::RingReceiver<PipelineState>;
std::pair<engine::DoorbellSender<PipelineCommand>, CommandReceiver> make_command_channel();
std::pair<StateSender, StateReceiver> make_state_channel();

// The newest N instants in storage made once: a push beyond N drops the
// oldest.
template <std::size_t N>
class InstantWindow {
 public:
  void push_back(::quorvexia::dac::Instant at) {
    if (count_ < N) {
      slots_[(first_ + count_++) % N] = at;
    } else {
      slots_[first_] = at;
      first_ = (first_ + 1) % N;
    }
  }
  std::size_t size() const { return count_; }
  ::quorvexia::dac::Instant front() const { return slots_[first_]; }
  ::quorvexia::dac::Instant back() const { return slots_[(first_ + count_ - 1) % N]; }

 private:
  std::array<::quorvexia::dac::Instant, N> slots_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

// Shared counters of the command channel: written by senders and the show
// loop, read as diagnostics.
struct CommandQueueStats {
  std::shared_ptr<std::atomic<std::uint64_t>> project_edits = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::atomic<std::uint64_t> queued{0};
  std::atomic<std::uint64_t> peak_queued{0};
  std::atomic<std::uint64_t> sent{0};
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> send_failures{0};
};

// What the host plugs into the show thread. Anything left empty is made
// here: the real DAC manager, the show's tick with rendering, the engine's
// clip runtimes, no crash reports, no audio scan.
class ShowMidi;

struct PipelineServices {
  // Made, moved and dropped where every service is complete.
  PipelineServices();
  PipelineServices(PipelineServices&&) noexcept;
  PipelineServices& operator=(PipelineServices&&) noexcept;
  ~PipelineServices();

  std::unique_ptr<ShowDacs> dacs;
  std::unique_ptr<ShowTick> tick;
  std::shared_ptr<CommandHandlers> handlers;
  std::shared_ptr<OutputHooks> output_hooks;
  // The laser-setup checks and patch commands of the control API; without
  // them laser-setup operations are refused as not available.
  std::shared_ptr<const LaserSetupRules> laser_setup_rules;
  std::shared_ptr<ClipHooks> clip_hooks;
  std::shared_ptr<PanicReports> panic_reports;
  std::shared_ptr<AudioDeviceScanner> audio_scanner;
  std::shared_ptr<dac::ShowHeartbeat> heartbeat;
  // How many editors show node values now (any thread counts itself in and
  // out); while none does, the tick copies none.
  std::shared_ptr<std::atomic<std::uint32_t>> graph_preview_readers;
  const ::quorvexia::dac::Clock* clock = &::quorvexia::dac::system_clock();
  // The tick's outputs, recorders, running clips, timecode readers and
  // controllers; idle ones when left empty.
  std::unique_ptr<output::LiveRasterBroker> raster_broker;
  std::unique_ptr<output::NdiSenders> ndi_senders;
  std::unique_ptr<output::PonkSenders> ponk_senders;
  std::shared_ptr<recording::Recorders> recorders;
  std::shared_ptr<ClipRuntimes> clip_runtimes;
  std::unique_ptr<TimecodeReaders> timecode_readers;
  std::unique_ptr<ControlInputs> control_inputs;
  // The MIDI devices; when set they serve the MIDI inputs, surfaces and MTC.
  std::shared_ptr<ShowMidi> midi;
  std::unique_ptr<LaserReceivers> laser_receivers;
};

// Parts whose owners mark them changed; the next state republishes them.
struct ChangeMarks {
  bool clips = true;
  bool dacs = true;
  bool cues = true;
  bool clip_edit_receipts = true;
  bool timeline_clips = true;  // and the automation lanes
  bool timeline_markers = true;
  bool tempo_points = true;
  bool audio_clips = true;
  bool audio_rescan = false;
};

// A clip shown on the focused output group above its assignment.
struct FocusedGroupClip {
  std::uint64_t clip_id = 0;
  std::uint64_t value = 0;
  std::uint32_t group = 0;
  friend bool operator==(const FocusedGroupClip&, const FocusedGroupClip&) = default;
};

// An audio-device scan started by a build and not answered yet.
struct PendingAudioScan {
  engine::Receiver<std::vector<std::string>> result;
  ::quorvexia::dac::Instant started;
  bool warned = false;
};

class Pipeline {
 public:
  static constexpr std::size_t kClipEditReceiptLimit = 4096;
  static constexpr std::size_t kTickInstantWindow = 30;

  // Builds the show thread's state from the configuration; cannot fail.
  static std::unique_ptr<Pipeline> with_services(PipelineConfig config, PipelineServices services);

  // ---- the show loop ----
  struct LoopIo {
    CommandReceiver& commands;
    StateSender& states;
    CommandQueueStats& stats;
    const std::atomic<bool>& stop;
  };
  // Runs passes until told to stop or the command channel closes.
  void run(LoopIo io);
  // One pass; false when the loop is to end.
  bool run_pass(LoopIo& io);
  ::quorvexia::dac::Duration frame_period() const;
  void override_fps_for_recording(std::uint32_t fps);

  // ---- commands ----
  void handle_command(PipelineCommand command);
  // The tracked path: check, apply, answer with exactly one receipt.
  void handle_tracked(PipelineCommand::Tracked tracked);

  // ---- the published state ----
  PipelineState build_state();

  std::optional<std::uint64_t> selected_clip_id() const;
  const engine::clip::Clip* find_clip(std::uint64_t id) const;

  // ---- parts of the record ----
  PipelineServices services;
  const ::quorvexia::dac::Clock& clock() const { return *services.clock; }

  std::vector<engine::clip::Clip> clips;
  engine::laser::LaserManager lasers;
  // Behind a pointer like the other large parts below, so a unit that
  // includes this header parses only the parts it uses.
  std::unique_ptr<output_group::OutputGroupManager> output_groups;
  engine::laser_profile::LaserProfileManager laser_profiles;
  std::shared_ptr<const ::quorvexia::dac::EnabledDacTypes> enabled_dac_types;
  engine::CueState cues;
  std::vector<engine::TimelineClip> timeline_clips;
  std::vector<engine::TimelineMarker> timeline_markers;
  std::vector<engine::TempoPoint> tempo_points;
  std::vector<engine::AutomationLane> automation_lanes;
  std::vector<engine::AudioClip> audio_clips;
  std::vector<engine::AudioClip> held_audio_clips;
  std::optional<std::string> audio_source_id;
  std::vector<std::string> audio_input_devices;
  std::optional<PendingAudioScan> audio_scan;
  WarmupSchedule warmup_schedule;

  std::uint32_t frame_rate = 60;
  std::optional<std::uint32_t> frame_rate_before_recording;
  bool uncapped = false;
  engine::BpmSource bpm_source = engine::BpmSource::Internal;
  double total_beats = 0.0;
  float speed_multiplier = 1.0f;
  // Blackout, output level, test modes, the lasers' change epochs and their
  // cached converted frames.
  engine::pipeline::OutputCoordinator output;

  // The three group selections: the group controllers address as "the
  // selected group" (published), the group last addressed by a command, and
  // the focused group with its focused clip.
  std::optional<std::uint32_t> selected_output_group;
  std::optional<std::uint32_t> last_addressed_output_group;
  std::optional<std::uint32_t> focused_output_group;
  std::optional<FocusedGroupClip> focused_group_clip;
  // The group the output-group FX editor works on.
  std::optional<std::uint32_t> fx_editor_group;
  Shared<std::map<std::uint32_t, engine::project::OgDmxConfig>> group_dmx_patches =
      std::make_shared<const std::map<std::uint32_t, engine::project::OgDmxConfig>>();

  ::quorvexia::dac::Instant tick_schedule_base{};
  InstantWindow<kTickInstantWindow> tick_instants;
  bool publish_state_next = true;
  // One timing line per pass, when QUORVEXIA_PERF_ALL is in the environment
  // (any value, even empty); read when the pipeline is built.
  bool perf_tick_log = false;
  CommandQueueSnapshot command_queue_snapshot;
  std::uint64_t project_edits_applied = 0;

  std::optional<engine::clip::GridCell> selected_cell;
  std::optional<std::uint64_t> selected_layer;

  CommandReceipts command_receipts;
  std::deque<ClipEditReceipt> clip_edit_receipts;
  RecordingEvents recording_events;
  RecordingQueues recording_queues;
  std::vector<std::string> recorded_files;
  std::uint64_t current_session = 0;  // the recording session of the command being handled
  std::optional<std::string> undo_label;
  std::optional<std::string> redo_label;
  std::unique_ptr<UndoHistory> undo_history;
  std::optional<UndoNotice> undo_notice;              // the newest undo or redo
  std::uint64_t undo_steps_applied = 0;               // never goes back, not even with the project
  std::optional<std::uint64_t> undo_labels_revision;  // the history the labels were made from
  bool applying_undo = false;                         // grid operations send no feedback meanwhile
  // Puts a step back into the show: backwards, or forwards for a redo.
  void apply_undo_entry(const UndoEntry& entry, bool redo);
  // The step's label for the Edit menu and the notice.
  std::string undo_subject(const UndoEntry& entry) const;

  ClipIdentities clip_identities;
  // The clip the deck focuses (kept running in the background) and a
  // library clip focused from outside the grid.
  std::optional<std::uint64_t> focused_clip_id;
  std::unique_ptr<engine::clip::Clip> external_focus_clip;

  std::uint64_t project_revision = 0;
  std::uint64_t saved_revision = 0;
  std::uint64_t project_generation = 0;

  // Tables the tick fills and the state moves out.
  std::map<std::uint32_t, std::uint64_t> laser_routing;
  std::map<std::uint32_t, float> laser_opacity;

  // ---- the tick ----
  ::quorvexia::dac::Instant last_tick_at{};
  ::quorvexia::dac::Instant last_midi_refresh_at{};
  ::quorvexia::dac::Instant clock_origin{};
  float last_bpm_feedback = 120.0f;
  std::set<std::string> active_dac_names;
  bool any_armed = false;
  std::uint64_t frame_count = 0;  // ticks run
  output::OutputStage output_stage;
  TickTables tick;
  // The layer whose node values the graph editor shows.
  GraphPreviewTarget graph_preview;
  // Each clip's frame this tick, as its first laser shows it.
  std::unordered_map<std::uint64_t, engine::vectorizer::PointFrame> clip_frames;
  ClipHandlers clip_handlers;
  HandlerRevisions routed_clips{clip_handlers};
  ClipSources sources;
  recording::RecordingSinks recording;

  // Cues, timeline, tempo and timecode.
  ShowControl show;

  ChangeMarks marks;
  std::uint64_t state_builds = 0;
  std::uint64_t laser_setup_revision = 0;

  // The shared copies successive states hand out until their part changes.
  struct Published {
    Shared<std::vector<engine::clip::Clip>> clips;
    Shared<std::vector<engine::laser::Laser>> lasers;
    Shared<std::vector<output_group::OutputGroup>> output_groups;
    Shared<std::vector<engine::laser_profile::LaserProfile>> laser_profiles;
    Shared<std::vector<DacState>> dacs;
    Shared<std::vector<dac::DacArmingState>> dac_arming;
    std::optional<std::uint64_t> dac_revision;  // of the DAC set when last read
    Shared<std::vector<std::string>> audio_input_devices;
    Shared<engine::CueState> cues;
    Shared<std::vector<ClipEditReceipt>> clip_edit_receipts;
    Shared<std::vector<engine::TimelineClip>> timeline_clips;
    Shared<std::vector<engine::AutomationLane>> automation_lanes;
    Shared<std::vector<engine::TimelineMarker>> timeline_markers;
    Shared<std::vector<engine::TempoPoint>> tempo_points;
    Shared<std::vector<engine::AudioClip>> audio_clips;
    Shared<std::vector<engine::AudioClip>> project_audio_clips;
    Shared<std::vector<std::string>> recorded_files;
    std::size_t recorded_files_count = 0;
    Shared<std::unordered_map<std::uint32_t, engine::vectorizer::PointFrame>> group_frames;
    Shared<std::unordered_map<std::uint32_t, float>> group_opacity;
    Shared<std::unordered_map<std::uint64_t, engine::vectorizer::PointFrame>> clip_frames;
    // Each group's chosen preview this build, kept to compare without allocating.
    struct GroupPreview {
      std::uint32_t group = 0;
      const engine::vectorizer::PointFrame* frame = nullptr;
      float opacity = 1.0f;
    };
    std::vector<GroupPreview> group_previews;
  } published;

  ~Pipeline();

 private:
  Pipeline();
};

// Frame rates a configuration may ask for.
inline constexpr std::uint32_t kMinConfigFrameRate = 5;
inline constexpr std::uint32_t kMaxConfigFrameRate = 144;

}  // namespace quorvexia::runtime
