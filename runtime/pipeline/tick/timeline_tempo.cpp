// The tick's timeline tempo and what controller changes do to it.
#include "runtime/pipeline/tick/timeline_tempo.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/show_inputs.hpp"
#include "sync/beat_grid/timeline_beat_grid.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::runtime {

// What of an audio clip the tempo map reads.
struct GridClipKey {
  std::uint64_t id = 0;
  std::uint64_t start_frame = 0;
  std::uint64_t duration_frames = 0;
  std::uint64_t source_offset_frames = 0;
  std::optional<engine::BeatGrid> beat_grid;

  bool matches(const engine::AudioClip& c) const {
    return id == c.id && start_frame == c.start_frame && duration_frames == c.duration_frames &&
           source_offset_frames == c.source_offset_frames && beat_grid == c.beat_grid;
  }
};

struct TimelineGridCache {
  double fps = 0.0;
  double start_bpm = 0.0;
  std::vector<engine::TempoPoint> tempo_points;
  std::vector<GridClipKey> clips;
  std::optional<sync::TimelineBeatGrid> grid;

  // Compared field by field rather than by change marks: the marks belong to
  // the state publisher, which clears them on its own schedule.
  bool built_from(const Pipeline& p, double fps_now, double start_bpm_now) const {
    if (!grid || fps != fps_now || start_bpm != start_bpm_now || tempo_points != p.tempo_points) return false;
    if (clips.size() != p.audio_clips.size()) return false;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      if (!clips[i].matches(p.audio_clips[i])) return false;
    }
    return true;
  }

  void rebuild(const Pipeline& p, double fps_now, double start_bpm_now) {
    fps = fps_now;
    start_bpm = start_bpm_now;
    tempo_points = p.tempo_points;
    clips.clear();
    for (const auto& c : p.audio_clips)
      clips.push_back({c.id, c.start_frame, c.duration_frames, c.source_offset_frames, c.beat_grid});
    grid.emplace(sync::TimelineBeatGrid(p.audio_clips, fps, start_bpm).with_tempo_points(tempo_points));
    ++builds;
  }

  std::uint64_t builds = 0;
};

std::uint64_t timeline_grid_builds(const ShowControl& s) {
  return s.timeline_tempo_clock.grid_cache ? s.timeline_tempo_clock.grid_cache->builds : 0;
}

namespace {

// The timeline's tempo map, rebuilt only when what it is built from changed.
const sync::TimelineBeatGrid& timeline_grid(Pipeline& p, double fps) {
  auto& cache = p.show.timeline_tempo_clock.grid_cache;
  if (!cache) cache = std::make_shared<TimelineGridCache>();
  const double start_bpm = p.show.timeline.start_bpm;
  if (!cache->built_from(p, fps, start_bpm)) cache->rebuild(p, fps, start_bpm);
  return *cache->grid;
}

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
  const sync::LocalGrid g = from_timeline ? timeline_grid(p, fps).grid_at_seconds(seconds)
                                          : sync::TimelineBeatGrid({}, fps, tempo).grid_at_seconds(seconds);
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
