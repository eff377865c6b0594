// Building the show thread's state from the host's configuration.
#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/clip/model/clip.hpp"
#include "engine/util/log.hpp"
#include "runtime/control/dispatch/laser_setup_rules.hpp"
#include "runtime/midi/show_midi.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime_engine.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/loop/idle_services.hpp"
#include "runtime/pipeline/output/show_dacs.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/render/tick_render.hpp"
#include "runtime/pipeline/tick/show_inputs.hpp"
#include "runtime/pipeline/tick/timecode_readers.hpp"
#include "runtime/pipeline/undo/history.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& construction_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::construction");
  return logger;
}

std::string enabled_types_text(const ::quorvexia::dac::EnabledDacTypes& types) {
  std::vector<std::string> names;
  for (const auto& t : types.types) names.push_back(t.debug_string());
  std::sort(names.begin(), names.end());
  return fmt::format("{}", names);
}

}  // namespace

PipelineServices::PipelineServices() = default;
PipelineServices::PipelineServices(PipelineServices&&) noexcept = default;
PipelineServices& PipelineServices::operator=(PipelineServices&&) noexcept = default;
PipelineServices::~PipelineServices() = default;

Pipeline::Pipeline()
    : output_groups(std::make_unique<output_group::OutputGroupManager>()),
      undo_history(std::make_unique<UndoHistory>()) {}

Pipeline::~Pipeline() = default;

std::unique_ptr<Pipeline> Pipeline::with_services(PipelineConfig config, PipelineServices services) {
  std::unique_ptr<Pipeline> p(new Pipeline());
  if (!services.clock) services.clock = &::quorvexia::dac::system_clock();
  if (!services.heartbeat) services.heartbeat = std::make_shared<dac::ShowHeartbeat>(*services.clock);
  if (!services.graph_preview_readers)
    services.graph_preview_readers = std::make_shared<std::atomic<std::uint32_t>>(0);
  if (!services.tick) services.tick = make_show_tick();
  if (!services.handlers) services.handlers = std::make_shared<CommandHandlers>();
  if (!services.output_hooks) services.output_hooks = std::make_shared<OutputHooks>();
  if (!services.clip_hooks) services.clip_hooks = std::make_shared<ClipHooks>();
  if (!services.raster_broker) services.raster_broker = make_idle_raster_broker();
  if (!services.ndi_senders) services.ndi_senders = make_idle_ndi_senders();
  if (!services.ponk_senders) services.ponk_senders = make_idle_ponk_senders();
  if (!services.recorders) services.recorders = make_idle_recorders();
  if (!services.clip_runtimes) services.clip_runtimes = make_engine_clip_runtimes();
  if (services.midi) {
    if (!services.timecode_readers) services.timecode_readers = std::make_unique<SyncTimecodeReaders>(services.midi);
    if (!services.control_inputs) services.control_inputs = services.midi->control_inputs();
  }
  if (!services.timecode_readers)
    services.timecode_readers = std::make_unique<SyncTimecodeReaders>(std::make_shared<NoMtcEvents>());
  if (!services.control_inputs) services.control_inputs = std::make_unique<IdleControlInputs>();
  if (!services.laser_receivers) services.laser_receivers = std::make_unique<IdleLaserReceivers>();
  if (!services.laser_setup_rules) services.laser_setup_rules = make_laser_setup_rules();
  const auto now = services.clock->now();
  p->last_tick_at = now;
  p->last_midi_refresh_at = now;
  p->clock_origin = now;
  p->recording.attach(recording::RecordingSinks::Links{&p->recording_events, &p->recording_queues,
                                                       &p->recorded_files, &p->current_session,
                                                       services.recorders});

  // Clips are installed with their identity counters prepared; a clip
  // whose modulators repeat an id is left out.
  for (const std::uint64_t id : prepare_clips(p->clip_identities, config.clips)) {
    construction_log().error("Rejected clip {} with invalid modulation identities", id);
  }
  p->clips = std::move(config.clips);

  p->lasers = engine::laser::LaserManager::from_lasers(std::move(config.lasers));
  std::vector<std::uint32_t> laser_ids;
  for (const auto& l : p->lasers.laser_list()) laser_ids.push_back(l.id);
  *p->output_groups =
      output_group::OutputGroupManager::from_groups(std::move(config.output_groups), laser_ids);
  p->laser_profiles =
      engine::laser_profile::LaserProfileManager::from_profiles(std::move(config.laser_profiles));

  // Lasers on sound-card outputs without a profile get the sound-card
  // default profile.
  std::vector<std::uint32_t> avb_lasers;
  for (const auto& l : p->lasers.laser_list()) {
    if (!l.laser_profile_id && l.dac && l.dac->starts_with("avb:")) avb_lasers.push_back(l.id);
  }
  if (!avb_lasers.empty()) {
    if (p->laser_profiles.can_ensure_avb_default_profile()) {
      if (auto profile = p->laser_profiles.ensure_avb_default_profile()) {
        for (auto id : avb_lasers) p->lasers.set_laser_laser_profile(id, *profile);
      }
    } else {
      construction_log().warn("Cannot assign startup AVB default profile: ID space exhausted");
    }
  }

  p->enabled_dac_types = std::make_shared<const ::quorvexia::dac::EnabledDacTypes>(config.enabled_dac_types);
  p->output.set_output_brightness(config.master_intensity);
  if (!services.dacs) {
    construction_log().info("[DAC Discovery] Starting with enabled types: {}",
                            enabled_types_text(config.enabled_dac_types));
    const auto active = p->lasers.active_dac_names();
    construction_log().info("[DAC Discovery] Active DAC filter: {}", active);
    dac::DacManagerOptions options;
    options.enabled_types = config.enabled_dac_types;
    options.virtual_dacs = config.virtual_dacs;
    options.heartbeat = services.heartbeat;
    auto manager = dac::DacManager::discovering(std::move(options));
    manager->set_allowed_device_ids(active);
    construction_log().info("[DAC Discovery] DacManager initialized, scanning for devices...");
    services.dacs = std::make_unique<ManagedDacs>(std::move(manager));
  }

  p->audio_source_id = config.audio_input_device;
  p->bpm_source = config.bpm_source;
  p->show.bpm_state = sync::BpmState(config.bpm, *services.clock);
  p->show.timecode = sync::InternalTimecode(p->show.timeline.frame_rate, now);
  p->speed_multiplier = config.speed_multiplier;

  // The MIDI configuration's mappings and ports, connected before the first
  // tick; the surfaces the command handlers use are the same object.
  if (services.midi) {
    services.midi->configure(std::move(config.midi_mappings), std::move(config.midi_input_ports),
                             std::move(config.midi_output_ports), std::move(config.midi_clock_ports));
    p->show.surfaces = services.midi;
  }

  if (config.selected_clip) {
    if (const auto* clip = p->find_clip(*config.selected_clip)) {
      p->selected_cell = engine::clip::GridCell{clip->column, clip->row};
      if (!clip->layers.empty()) p->selected_layer = clip->layers.front().id;
    }
  }

  p->frame_rate = std::clamp(config.frame_rate, kMinConfigFrameRate, kMaxConfigFrameRate);
  p->uncapped = config.uncapped;
  construction_log().info("Pipeline initialized with fps={} (config.fps={}, uncapped={})", p->frame_rate,
                          config.frame_rate, config.uncapped);

  p->tick_schedule_base = now;
  p->perf_tick_log = std::getenv("QUORVEXIA_PERF_ALL") != nullptr;
  p->services = std::move(services);
  p->services.heartbeat->set_frame_period(p->frame_period());
  return p;
}

std::optional<std::uint64_t> Pipeline::selected_clip_id() const {
  if (!selected_cell) return std::nullopt;
  for (const auto& c : clips) {
    if (c.column == selected_cell->column && c.row == selected_cell->row) return c.id;
  }
  return std::nullopt;
}

const engine::clip::Clip* Pipeline::find_clip(std::uint64_t id) const {
  for (const auto& c : clips) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

::quorvexia::dac::Duration Pipeline::frame_period() const {
  if (uncapped) return ::quorvexia::dac::Duration::zero();
  if (frame_rate <= 1) return std::chrono::seconds(1);
  return std::chrono::nanoseconds(1'000'000'000 / frame_rate);
}

}  // namespace quorvexia::runtime
