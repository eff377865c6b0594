// Shut-down: the release step reports the closing, saves the layout and
// every configuration file under the 5 s watchdog; then the show thread
// is stopped first and the workers after it.

#include <set>
#include <thread>

#include "app/host/shutdown.hpp"
#include "app/shell/preview_app.hpp"
#include "app/ui/preview_worker.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/state/state.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app {

ClosingSummary closing_summary(const runtime::PipelineState& state, std::uint64_t uptime_secs) {
  ClosingSummary s;
  s.uptime_secs = uptime_secs;
  if (const auto& clips = state.clips) {
    s.clip_count = static_cast<std::uint32_t>(clips->size());
    for (const auto& clip : *clips) {
      s.layer_count += static_cast<std::uint32_t>(clip.layers.size());
      s.modulator_count += static_cast<std::uint32_t>(clip.modulation.modulators.size());
    }
  }
  if (state.lasers) {
    s.laser_count = static_cast<std::uint32_t>(state.lasers->size());
    std::set<std::string> dacs;
    for (const auto& laser : *state.lasers)
      if (laser.dac) dacs.insert(*laser.dac);
    s.dac_count = static_cast<std::uint32_t>(dacs.size());
  }
  if (state.output_groups) s.output_group_count = static_cast<std::uint32_t>(state.output_groups->size());
  return s;
}

PreviewApp::~PreviewApp() { release(); }

void PreviewApp::release() {
  // 1. Before anything that could block.
  auto watchdog = shutdown::arm();
  // 2, 3.
  const runtime::PipelineState& last = pipeline->poll_state();
  const auto uptime = std::chrono::duration_cast<std::chrono::seconds>(now() - launched_at).count();
  const ClosingSummary s = closing_summary(last, static_cast<std::uint64_t>(std::max<std::int64_t>(0, uptime)));
  telemetry::analytics::capture("app_closed", {{"uptime_secs", std::to_string(s.uptime_secs)},
                                               {"clip_count", std::to_string(s.clip_count)},
                                               {"layer_count", std::to_string(s.layer_count)},
                                               {"laser_count", std::to_string(s.laser_count)},
                                               {"dac_count", std::to_string(s.dac_count)},
                                               {"output_group_count", std::to_string(s.output_group_count)},
                                               {"modulator_count", std::to_string(s.modulator_count)}});
  telemetry::analytics::capture_session_ended();
  // 4. The telemetry sender's time to deliver both.
  if (seams.closing_pause.count() > 0) std::this_thread::sleep_for(seams.closing_pause);
  // 5.
  for (const auto& [name, window] : detached.windows) {
    if (!window.open) continue;
    DetachedWindowPrefs record;
    record.outer_pos = window.position;
    record.inner_size = window.size;
    record.manual_height = window.manual_height;
    record.open = true;
    prefs->set_detached_window(name, record);
  }
  // 6.
  if (web_api) web_api->apply_events(*prefs);
  // 7.
  if (prefs->dirty()) prefs->store_into(configs);
  // 8.
  configs.force_save_all();

  // The fields, in declaration order: the show thread first.
  pipeline->stop();
  pipeline.reset();
  preview_worker.reset();
  thumbnails.reset();
  prefs.reset();
  agreement.reset();
  control_learn.reset();
  library.reset();
  updater.reset();
  web_api.reset();
  feedback.reset();
  watchdog.disarm();
}

}  // namespace quorvexia::app
