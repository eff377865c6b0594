// The headless host: preparation, the loop's rounds and waits, and the
// ordered shut-down.

#include "app/headless/headless.hpp"

#include <cstdint>
#include <utility>

#include "app/headless/headless_host.hpp"
#include "app/host/shutdown.hpp"
#include "app/persistence/control_sync.hpp"
#include "app/startup/pipeline_start.hpp"
#include "app/startup/show_services.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/loop/handle.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app::headless {

namespace {

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::headless");
  return l;
}

// The newest recording event's sequence number, if any.
std::optional<std::uint64_t> newest_recording_event(const runtime::PipelineState& state) {
  const auto& events = state.recording_events;
  if (events.empty()) return std::nullopt;
  const auto* newest = events.at(events.size() - 1);
  return newest ? std::optional(newest->seq) : std::nullopt;
}

void report_web_status(HeadlessHost& host) {
  const WebApiStatus status = host.web_api->status();
  if (host.last_web_status == status) return;
  if (const auto* listening = std::get_if<web_api::Listening>(&status)) {
    logger().info("Web API listening on http://{}/ (API docs at /docs)", listening->address.text());
  } else if (const auto* failed = std::get_if<web_api::Failed>(&status)) {
    logger().error("Web API failed: {}", failed->text);
  }
  host.last_web_status = status;
}

}  // namespace

void persist_state(const runtime::PipelineState& state, ConfigPersistence& persistence, AllConfigs& configs,
                   PrefsManager& prefs, ControlLearnManager& learn) {
  const bool path_changed = persistence.observe(state, project_path_of(state), configs, prefs);
  control::persist(learn, state, configs);
  if (prefs.dirty()) {
    prefs.store_into(configs);
    if (path_changed) configs.prefs.force_save_if_dirty();
  }
  configs.save_all_dirty();
}

HeadlessHost HeadlessHost::prepare(AllConfigs configs, const HeadlessOptions& options,
                                   const HeadlessSeams& seams) {
  // The manager gives a record without a receiver unit id a new one and
  // marks it changed, so the first persistence pass stores it.
  auto prefs = std::make_unique<PrefsManager>(configs.prefs.value);
  const auto unit_id = *prefs->prefs().laser_receiver_idn_unit_id;

  const auto& last = prefs->prefs().last_project_path;
  auto startup = startup::StartupProject::select(
      options.paths, last ? std::optional<std::filesystem::path>(*last) : std::nullopt);
  // The files are read; nothing started so far needs an ordered stop. Past
  // this point a stop signal is a request the loop follows.
  if (!seams.shutdown.serve()) shutdown_signal::wait_for_end();

  auto config = startup::pipeline_config(prefs->prefs(), configs.lasers.value, configs.midi.value, unit_id,
                                         options.uncapped_fps, options.virtual_dacs);
  auto handle = runtime::PipelineHandle::start(
      std::move(config), seams.show_services ? seams.show_services() : startup::show_services());
  startup::send_startup_commands(*handle, prefs->prefs(), configs.osc.value);

  const auto pair = seams.shutdown.pair();
  const auto config_dir = configs.prefs.path.parent_path();
  auto web_api =
      std::make_unique<WebApiHost>(web_api::callback_frontend([pair] { wake(*pair); }), config_dir,
                                   prefs->prefs().web_api, options.web_api_port, options.web_no_auth);
  web_api->set_startup_report(startup.report);

  if (!options.web_api_port && !prefs->prefs().web_api.enabled) {
    logger().warn(
        "Running headless with the web API off; only MIDI, OSC and DMX can control it. Pass --web-api-port "
        "<port> to enable it.");
  }
  logger().info("Running headless");

  auto learn = std::make_unique<ControlLearnManager>(configs.midi.value.all_mappings(), configs.osc.value);
  auto library = library::open_library();

  const bool fell_back = startup.outcome == startup::ProjectOutcome::Failed;
  HeadlessHost host{link_to(std::move(handle)),
                    std::move(configs),
                    std::move(prefs),
                    std::move(learn),
                    std::move(library),
                    std::move(web_api),
                    seams.shutdown,
                    std::nullopt,
                    std::move(startup),
                    std::make_unique<ConfigPersistence>(fell_back),
                    std::nullopt};
  if (options.timeout) host.deadline = HostClock::now() + std::chrono::seconds(*options.timeout);
  host.apply_startup_project();
  return host;
}

void HeadlessHost::apply_startup_project() {
  if (!startup) return;
  const startup::StartupProject project = std::move(*startup);
  startup.reset();
  auto file = project.loaded().replace_payload();
  const bool has_timeline = file.timeline.has_value();
  pipeline->send(
      runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::ReplaceProject{
          runtime::make_box<engine::project::ProjectFile>(std::move(file)), project.identity}}));
  const auto source = prefs->prefs().timecode_source;
  if (!has_timeline && source != engine::TimecodeSource::Internal) {
    pipeline->send(runtime::PipelineCommand::control(runtime::ControlCommand{
        runtime::ControlCommand::ApplyTimecodeSetting{static_cast<std::uint8_t>(source)}}));
  }
  pipeline->send(runtime::PipelineCommand::tracked(
      runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::Noop{}}),
      web_api->startup_token()));
}

void HeadlessHost::round() {
  const runtime::PipelineState state = pipeline->poll_state();
  // Headless mode shows no recording events: taking them in lets the show
  // retire them.
  if (const auto newest = newest_recording_event(state)) pipeline->acknowledge_recording_events(*newest);
  control::poll_learn(*learn, state, *pipeline);
  report_web_status(*this);
  web_api->poll_admin(*prefs, configs.prefs);
  for (const BridgeUiAction& action : web_api->poll(*pipeline, state, *prefs, *learn, library.get())) {
    if (std::holds_alternative<ResetOnboardingAction>(action)) {
      logger().info("Onboarding has nothing to reset when running headless");
    }
  }
  if (pipeline->state_received()) persist_state(state, *persistence, configs, *prefs, *learn);
}

void HeadlessHost::shut_down() {
  auto watchdog = shutdown::arm();
  logger().info("Shutting down");
  const runtime::PipelineState last = pipeline->poll_state();
  const bool had_state = pipeline->state_received();
  pipeline->stop();
  web_api->apply_events(*prefs);
  if (had_state) persist_state(last, *persistence, configs, *prefs, *learn);
  configs.force_save_all();
  telemetry::analytics::capture_session_ended();
  watchdog.disarm();

  // The rest, in the order the host holds it.
  pipeline.reset();
  configs = AllConfigs{};
  prefs.reset();
  learn.reset();
  library.reset();
  web_api.reset();
}

void run(AllConfigs configs, const HeadlessOptions& options, HeadlessSeams seams) {
  auto host = HeadlessHost::prepare(std::move(configs), options, seams);
  while (!host.should_stop(HostClock::now())) {
    host.round();
    host.shutdown.wait(kRoundWait);
  }
  host.shut_down();
}

}  // namespace quorvexia::app::headless
