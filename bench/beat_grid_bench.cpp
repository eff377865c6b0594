// The tempo maps behind beat-synced editing: the timeline's map over a
// one-hour show (building it and asking it for grids, snaps and spans) and
// the song-grid editors on a long grid, which the tempo lane calls while a
// handle is dragged.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/show/audio_track.hpp"
#include "engine/show/beat_grid.hpp"
#include "engine/show/timeline.hpp"
#include "sync/beat_grid/timeline_beat_grid.hpp"

namespace {

namespace engine = quorvexia::engine;
namespace song = quorvexia::engine::song;
using quorvexia::sync::TimelineBeatGrid;

constexpr double kFps = 30.0;
constexpr std::uint64_t kHour = 3600 * 30;

// A song grid of `changes` tempo changes alternating between 120 and 100 BPM,
// 16 beats each.
engine::BeatGrid long_grid(std::size_t changes) {
  engine::BeatGrid g{120.0, 0.25, {}};
  double t = g.first_downbeat_seconds;
  for (std::size_t i = 0; i < changes; ++i) {
    t += 16 * 60.0 / (i % 2 ? 100.0 : 120.0);
    g.tempo_changes.push_back({t, 16, 0});
  }
  return g;
}

// 200 analysed clips of 15 s every 18 s, and 500 tempo points spread over the hour.
std::vector<engine::AudioClip> hour_clips() {
  std::vector<engine::AudioClip> clips;
  for (std::uint64_t i = 0; i < 200; ++i) {
    engine::AudioClip c;
    c.id = i + 1;
    c.start_frame = i * kHour / 200;
    c.duration_frames = 450;
    c.beat_grid = long_grid(i % 4);
    clips.push_back(c);
  }
  return clips;
}

std::vector<engine::TempoPoint> hour_points() {
  std::vector<engine::TempoPoint> points;
  for (std::uint64_t i = 0; i < 500; ++i) points.push_back({i + 1, i * kHour / 500 + 7, 90.0 + static_cast<double>(i % 50)});
  return points;
}

TimelineBeatGrid hour_map() { return TimelineBeatGrid(hour_clips(), kFps, 120.0).with_tempo_points(hour_points()); }

void BM_TimelineGridBuild(benchmark::State& state) {
  const auto clips = hour_clips();
  const auto points = hour_points();
  for (auto _ : state) benchmark::DoNotOptimize(TimelineBeatGrid(clips, kFps, 120.0).with_tempo_points(points));
}
BENCHMARK(BM_TimelineGridBuild);

void BM_TimelineGridAtFrame(benchmark::State& state) {
  const TimelineBeatGrid map = hour_map();
  double frame = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.grid_at_frame(frame));
    frame = frame + 997.0 < static_cast<double>(kHour) ? frame + 997.0 : 0.0;
  }
}
BENCHMARK(BM_TimelineGridAtFrame);

void BM_TimelineNearestBeat(benchmark::State& state) {
  const TimelineBeatGrid map = hour_map();
  double frame = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.nearest_beat(1, frame));
    frame = frame + 997.0 < static_cast<double>(kHour) ? frame + 997.0 : 0.0;
  }
}
BENCHMARK(BM_TimelineNearestBeat);

// The tempo lane over a whole hour.
void BM_TimelineGridSpans(benchmark::State& state) {
  const TimelineBeatGrid map = hour_map();
  for (auto _ : state) benchmark::DoNotOptimize(map.spans(0.0, static_cast<double>(kHour)));
}
BENCHMARK(BM_TimelineGridSpans);

void BM_SongGridEditors(benchmark::State& state) {
  const engine::BeatGrid g = long_grid(400);
  const double middle = g.tempo_changes[200].seconds + 1.1;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(song::with_downbeat_near(g, middle)); break;
      case 1: benchmark::DoNotOptimize(song::with_segment_beats(g, 200, 1)); break;
      case 2: benchmark::DoNotOptimize(song::with_segment_tempo(g, 200, 110.0)); break;
      case 3: benchmark::DoNotOptimize(song::with_segment_shifted(g, 200, 0.05)); break;
      case 4: benchmark::DoNotOptimize(song::with_tempo_change_at(g, middle)); break;
      default: benchmark::DoNotOptimize(song::without_tempo_change(g, 200)); break;
    }
  }
}
// 0 downbeat, 1 beats, 2 tempo, 3 boundary, 4 add change, 5 remove change.
BENCHMARK(BM_SongGridEditors)->DenseRange(0, 5);

}  // namespace
