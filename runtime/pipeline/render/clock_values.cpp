// The tick's clock values: tempo and beat (the timeline's override first,
// then Link when it drives the tempo, then the show's clock), the seconds
// since the show started, and the timecode as seconds and as progress
// through the timeline.
#include <algorithm>
#include <cmath>

#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/render/render_steps.hpp"
#include "runtime/pipeline/tick/show_tempo.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::runtime::tick_render {

namespace {

double tick_beats(const Pipeline& p, const LinkSnapshot& link) {
  if (const auto& o = p.show.tempo_override) return o->beat_at(p.last_tick_at);
  if (p.bpm_source == engine::BpmSource::Link && link.enabled) return link.beat;
  return p.show.bpm_state.total_beats();
}

}  // namespace

void fill_tick_context(Pipeline& p, RenderState& s, const LinkSnapshot& link) {
  auto& ctx = s.tick;
  ctx.bpm = effective_bpm(p);
  s.clock_beats = tick_beats(p, link);
  p.total_beats = s.clock_beats;
  ctx.beats = s.clock_beats;
  ctx.time =
      p.last_tick_at > p.clock_origin ? ::quorvexia::dac::to_seconds(p.last_tick_at - p.clock_origin) : 0.0;
  ctx.speed_multiplier = p.speed_multiplier;
  ctx.tick_rate = static_cast<float>(p.frame_rate);

  const sync::InternalTimecode& clock = p.show.timecode;
  const std::uint64_t position = clock.frames;
  const double fps = engine::exact_fps(clock.rate);
  ctx.timecode_seconds = fps > 0.0 ? static_cast<float>(static_cast<double>(position) / fps) : 0.0f;
  const std::uint64_t end = p.show.timeline.end_frame.value_or(sync::max_position(clock.rate));
  ctx.timecode_position =
      end == 0 ? 0.0f : static_cast<float>(static_cast<double>(position) / static_cast<double>(end));
}

}  // namespace quorvexia::runtime::tick_render
