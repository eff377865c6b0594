// The tick's timeline tempo and what controller changes do to it.
#include "runtime/pipeline/tick/timeline_tempo.hpp"

#include <algorithm>

#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/show_inputs.hpp"
#include "sync/beat_grid/timeline_beat_grid.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::runtime {

namespace {

using ::quorvexia::dac::Instant;

double seconds_between(Instant from, Instant to) {
  return to > from ? ::quorvexia::dac::to_seconds(to - from) : 0.0;
}

}  // namespace

void tick_timeline_tempo(Pipeline& p, const LinkSnapshot& link, Instant now) {
  ShowControl& s = p.show;
  TimelineTempoClock& c = s.timeline_tempo_clock;
  const double fps = engine::exact_fps(s.timecode.rate);
  const double seconds = s.timecode.precise_seconds();
  const bool from_timeline = p.bpm_source == engine::BpmSource::Timeline;
  double tempo = s.bpm_state.bpm();
  if (p.bpm_source == engine::BpmSource::Link && link.enabled) tempo = static_cast<float>(link.tempo);
  const sync::TimelineBeatGrid grid =
      from_timeline
          ? sync::TimelineBeatGrid(p.audio_clips, fps, s.timeline.start_bpm).with_tempo_points(p.tempo_points)
          : sync::TimelineBeatGrid({}, fps, tempo);
  const sync::LocalGrid g = grid.grid_at_seconds(seconds);
  const double beat = g.beat_at(seconds);
  c.last_grid_bpm = g.bpm;
  c.last_grid_beat = beat;
  c.last_grid_at = now;

  if (!from_timeline) {
    free_timeline_tempo(s);
    return;
  }
  if (s.active_controller == ActiveController::Timeline && s.timecode.playing()) {
    // Between two timecode frames the beat moves on, for at most one frame.
    c.anchor_mode = TimelineTempoClock::Anchor::Free;
    double extra = 0.0;
    if (c.last_seconds_at && c.last_seconds == seconds) {
      extra = std::min(1.0 / fps, seconds_between(*c.last_seconds_at, now));
    } else {
      c.last_seconds = seconds;
      c.last_seconds_at = now;
    }
    s.tempo_override = TempoOverride{g.bpm, now, beat + extra * g.bpm / 60.0};
    return;
  }
  // Not playing: the beat free-runs at the grid's tempo from where it was
  // last moved to.
  c.last_seconds_at.reset();
  const bool moved = c.grid_bpm != g.bpm || c.grid_beat != beat;
  if (c.anchor_mode == TimelineTempoClock::Anchor::Free ||
      (c.anchor_mode == TimelineTempoClock::Anchor::Tracking && moved)) {
    c.anchor_at = now;
    c.anchor_bpm = g.bpm;
    c.anchor_beat = beat;
  }
  c.grid_bpm = g.bpm;
  c.grid_beat = beat;
  c.anchor_mode = TimelineTempoClock::Anchor::Tracking;
  s.tempo_override = TempoOverride{c.anchor_bpm, now,
                                   c.anchor_beat + seconds_between(c.anchor_at, now) * c.anchor_bpm / 60.0};
}

void free_timeline_tempo(ShowControl& s) {
  s.tempo_override.reset();
  s.timeline_tempo_clock.anchor_mode = TimelineTempoClock::Anchor::Free;
  s.timeline_tempo_clock.last_seconds_at.reset();
}

void keep_timeline_tempo(ShowControl& s) {
  TimelineTempoClock& c = s.timeline_tempo_clock;
  if (!s.tempo_override || !c.last_grid_at) {
    free_timeline_tempo(s);
    return;
  }
  const TempoOverride& o = *s.tempo_override;
  c.anchor_mode = TimelineTempoClock::Anchor::Kept;
  c.anchor_at = *c.last_grid_at;
  c.anchor_bpm = o.bpm;
  c.anchor_beat = o.beat_at(c.anchor_at);
  s.tempo_override.reset();
  c.last_seconds_at.reset();
}

}  // namespace quorvexia::runtime
