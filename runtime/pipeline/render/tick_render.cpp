// The rendering phase in its order, each long step timed against the 2 ms
// slow-step warning, and the show's tick that runs it.
#include "runtime/pipeline/render/tick_render.hpp"

#include "engine/util/log.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/render/render_steps.hpp"

namespace quorvexia::runtime {

namespace {

using Steady = std::chrono::steady_clock;

bool slow(std::chrono::nanoseconds took) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(took).count() > 2;
}

// Held in place: a slow pass must not allocate for its own report.
::quorvexia::dac::DurationText text(std::chrono::nanoseconds d) {
  return ::quorvexia::dac::duration_text_in_place(d);
}

}  // namespace

namespace tick_render {
const engine::log::Logger& render_log() {
  static const engine::log::Logger& l = engine::log::get("quorvexia_runtime::pipeline::tick_render");
  return l;
}
}  // namespace tick_render

void ShowRender::render(Pipeline& p, const LinkSnapshot& link) {
  using namespace tick_render;
  // Fetched on every pass so that its one-time registration (which
  // allocates) happens on the first pass, not on the first slow one.
  const engine::log::Logger& perf_log = render_log();
  RenderState& s = state_;
  s.stats = {};

  fill_tick_context(p, s, link);
  mark_graph_preview(p);

  auto started = Steady::now();
  tick_clips(p, s);
  if (const auto took = Steady::now() - started; slow(took)) {
    perf_log.warn("[PIPELINE PERF] clip_handlers.process_tick took {} for {} handlers", text(took).view(),
                  p.clip_handlers.size());
  }
  finish_warmups(p, s);

  started = Steady::now();
  collect_clip_frames(p, s);
  if (const auto took = Steady::now() - started; slow(took)) {
    perf_log.warn("[PIPELINE PERF] frame_postprocess took {} for {} handlers", text(took).view(),
                  p.clip_handlers.size());
  }

  started = Steady::now();
  const auto post_before = s.stats.postprocess_time;
  render_laser_frames(p, s);
  if (const auto took = Steady::now() - started; slow(took)) {
    const auto dependent = std::count_if(s.laser_dependence.begin(), s.laser_dependence.end(),
                                         [](const auto& entry) { return entry.second; });
    perf_log.warn(
        "[PIPELINE PERF] laser_eval took {} for {} lasers ({} evals, {} cached, {} dependent) — eval: {}, "
        "postprocess: {}",
        text(took).view(), p.tick.laser_clip_assignments.size(), s.stats.evaluations, s.stats.cache_hits,
        dependent, text(s.stats.eval_time).view(), text(s.stats.postprocess_time - post_before).view());
  }

  started = Steady::now();
  run_group_effects(p, s);
  if (const auto took = Steady::now() - started; slow(took)) {
    perf_log.warn("[PIPELINE PERF] group_fx took {} for {} lasers", text(took).view(),
                  p.tick.laser_frames.size());
  }

  started = Steady::now();
  flatten_laser_frames(p, s);
  if (const auto took = Steady::now() - started; slow(took)) {
    perf_log.warn("[PIPELINE PERF] flatten took {} for {} lasers", text(took).view(),
                  p.tick.laser_frames.size());
  }

  publish_clip_frames(p, s);
  overlay_test_pattern(p, s);
}

std::unique_ptr<ShowTick> make_show_tick() {
  return std::make_unique<PipelineTick>(std::make_unique<ShowRender>());
}

}  // namespace quorvexia::runtime
