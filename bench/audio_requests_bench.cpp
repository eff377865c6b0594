// Audio track requests on the host thread: a whole-track replacement of
// 1,024 clips on real files (the checks and one stat each) and the audio
// track view of 1,024 clips with beat grids.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/control/dispatch/audio_authoring.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace audio_requests_bench {

namespace qr = quorvexia::runtime;
namespace engine = quorvexia::engine;
namespace fs = std::filesystem;

engine::AudioClip bench_clip(std::uint64_t id, std::string path) {
  engine::AudioClip c;
  c.id = id;
  c.file_path = std::move(path);
  c.start_frame = id * 1000;
  c.duration_frames = 900;
  c.source_total_frames = 900;
  c.sample_rate = 48000;
  c.channels = 2;
  c.beat_grid = engine::BeatGrid{128.0, 0.25, {engine::TempoChange{2.0, 4, 0}, engine::TempoChange{4.0, 4, 0}}};
  return c;
}

void BM_AudioTrackSetState(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("qv-audio-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  engine::AudioTrackState track;
  for (std::uint64_t i = 1; i <= 1024; ++i) {
    const fs::path file = dir / ("clip" + std::to_string(i) + ".wav");
    std::ofstream(file) << "RIFF";
    track.clips.push_back(bench_clip(i, file.string()));
  }
  const qr::PipelineState published = qr::PipelineState::make_default();
  const std::array<double, 2> timings{};
  for (auto _ : state) {
    qr::AudioTrackMutation request(qr::audio_track_action::SetState{track});
    auto result = std::move(request).apply(qr::ControlContext{published, timings});
    if (!result) state.SkipWithError(result.error().message.c_str());
    benchmark::DoNotOptimize(result);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_AudioTrackSetState)->Unit(benchmark::kMicrosecond);

void BM_AudioTrackView(benchmark::State& state) {
  qr::PipelineState published = qr::PipelineState::make_default();
  std::vector<engine::AudioClip> clips;
  for (std::uint64_t i = 1; i <= 1024; ++i) clips.push_back(bench_clip(i, "/music/set/clip" + std::to_string(i) + ".wav"));
  published.audio_clips = std::make_shared<const std::vector<engine::AudioClip>>(std::move(clips));
  for (auto _ : state) {
    auto view = qr::audio_track_json(published);
    benchmark::DoNotOptimize(view);
  }
}
BENCHMARK(BM_AudioTrackView)->Unit(benchmark::kMicrosecond);

}  // namespace audio_requests_bench
