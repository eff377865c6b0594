// Launch: the application object is built once the window and its GL
// context exist; the show thread starts here, and the start-up commands go
// out in their fixed order with the barrier last.

#include <utility>

#include "app/config/dirs.hpp"
#include "app/shell/preview_app.hpp"
#include "app/startup/pipeline_start.hpp"
#include "app/startup/show_services.hpp"
#include "app/startup/startup_project.hpp"
#include "app/ui/preview_worker.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/loop/handle.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/startup/startup_trace.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app {

namespace {

const engine::log::Logger& launch_logger() {
  static const auto& l = engine::log::get("quorvexia::app");
  return l;
}

namespace startup_trace = runtime::startup_trace;

}  // namespace

std::unique_ptr<PreviewApp> PreviewApp::launch(AllConfigsLoadResult loaded, LaunchArgs args, ShellSeams seams) {
  if (!seams.clock) seams.clock = [] { return toolkit::Clock::now(); };
  if (!seams.views) seams.views = std::make_unique<FrameViews>();
  if (!seams.start_show) {
    seams.start_show = [](runtime::PipelineConfig config) {
      return link_to(runtime::PipelineHandle::start(std::move(config), startup::show_services()));
    };
  }
  std::unique_ptr<PreviewApp> app(new PreviewApp());
  PreviewApp& a = *app;
  a.seams = std::move(seams);
  if (!a.seams.data_dir) {
    if (auto dir = data_dir()) a.seams.data_dir = *dir;
  }

  // 1. The GPU layer is GL: no device of another back-end to monitor here.
  launch_logger().info("Using {} renderer", "gl");
  // 2.
  for (const auto& error : loaded.errors) launch_logger().error("Config load error: {}", error.to_string());
  a.configs = std::move(loaded.configs);
  a.config_load_errors = std::move(loaded.errors);
  // 3. The manager gives a record without a receiver unit id a new one and
  // marks it changed; the persistence passes write it.
  a.prefs = std::make_unique<PrefsManager>(a.configs.prefs.value);
  const auto& prefs = a.prefs->prefs();
  // 5.
  const auto& last = prefs.last_project_path;
  auto startup = startup::StartupProject::select(
      args.paths, last ? std::optional<std::filesystem::path>(*last) : std::nullopt);
  startup_trace::mark("project_load");
  // 6.
  a.agreement = std::make_unique<AgreementManager>(prefs.accepted_agreement_version, prefs.agreement_version,
                                                   a.seams.agreement_check);
  if (!args.skip_online_checks) a.agreement->request_check();
  // 7.
  const auto unit_id = *prefs.laser_receiver_idn_unit_id;
  a.pipeline = a.seams.start_show(startup::pipeline_config(prefs, a.configs.lasers.value, a.configs.midi.value,
                                                           unit_id, args.uncapped_fps, args.virtual_dacs));
  startup_trace::mark("pipeline_start");
  // 8.
  for (auto& command : startup::startup_commands(prefs, a.configs.osc.value)) a.pipeline->send(std::move(command));
  // 9.
  a.control_learn = std::make_unique<ControlLearnManager>(a.configs.midi.value.all_mappings(), a.configs.osc.value);
  telemetry::analytics::capture("app_started", {});
  startup_trace::mark("web_api");
  // 10.
  a.web_api = std::move(args.web_api);
  if (a.web_api) a.web_api->set_startup_report(startup.report);
  // 11.
  for (const DetachedPanelSpec* spec : {&kOutputGroupsPanel, &kBeamViewPanel}) {
    const auto stored = a.prefs->detached_window(spec->name);
    if (!stored || !stored->open || (!stored->outer_pos && !stored->inner_size)) continue;
    a.detached.state_mut(spec->name).open_at(stored, a.seams.screen);
    launch_logger().info("Restored detached {} window", spec->name);
  }
  // 12, 13.
  a.preview_worker = std::make_unique<ui::PreviewWorker>();
  a.thumbnails = std::make_unique<ThumbnailWorker>();
  // 15.
  a.library = library::open_library();
  // 16.
  a.updater = std::make_unique<UpdaterHandle>();
  if (prefs.auto_check_updates && !args.skip_online_checks) a.updater->check();
  // 17.
  a.feedback = std::make_unique<FeedbackManager>();
  // 18.
  a.launched_at = a.now();
  if (args.timeout) a.auto_close_at = a.launched_at + std::chrono::seconds(*args.timeout);
  a.uncapped_fps = args.uncapped_fps;
  a.force_toolkit_menu = args.force_toolkit_menu;
  startup_trace::mark("managers");

  // 20. The start-up project replaces the show's.
  const bool fell_back = startup.outcome == startup::ProjectOutcome::Failed;
  a.persistence = std::make_unique<ConfigPersistence>(fell_back);
  auto file = startup.loaded().replace_payload();
  const bool has_timeline = file.timeline.has_value();
  a.pipeline->send(
      runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::ReplaceProject{
          runtime::make_box<engine::project::ProjectFile>(std::move(file)), startup.identity}}));
  // 21.
  if (startup.report.outcome == startup::StartupOutcome::Fallback && startup.report.requested_path) {
    a.startup_error_message = fmt::format("Could not open \"{}\":\n\n{}\n\nStarted with a new project instead.",
                                          startup.report.requested_path->string(),
                                          startup.report.error.value_or("unknown error"));
  }
  // 22.
  if (startup.converted_source) a.startup_legacy_path = startup.converted_source->string();
  // 23. Crash reports of earlier runs are kept in the data directory.
  if (!prefs.crash_diagnostics_enabled && a.seams.data_dir) {
    std::error_code ec;
    a.offer_crash_reports = std::filesystem::file_size(*a.seams.data_dir / "pending-panics.jsonl", ec) > 0 && !ec;
  }
  // 24.
  if (!has_timeline && prefs.timecode_source != engine::TimecodeSource::Internal) {
    a.pipeline->send(runtime::PipelineCommand::control(runtime::ControlCommand{
        runtime::ControlCommand::ApplyTimecodeSetting{static_cast<std::uint8_t>(prefs.timecode_source)}}));
  }
  // 25. Its receipt tells the web API host that the show took all of the above.
  const std::uint64_t barrier = a.web_api ? a.web_api->startup_token() : 0;
  if (barrier != 0) {
    a.pipeline->send(runtime::PipelineCommand::tracked(
        runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::Noop{}}), barrier));
  }
  startup_trace::mark("project_actions");
  return app;
}

}  // namespace quorvexia::app
