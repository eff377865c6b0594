// Project files: save (encode, self-check, flush, rename) and load (current,
// from version 2 through every migration, legacy) for growing shows, and the
// export archive against the bytes of its resources.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/clip/model/clip.hpp"
#include "engine/project/export.hpp"
#include "engine/project/load.hpp"
#include "engine/project/save.hpp"
#include "engine/util/log.hpp"

namespace {

namespace fs = std::filesystem;
namespace qp = quorvexia::engine::project;
using quorvexia::engine::clip::Clip;

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvexia-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void quiet_logs() { quorvexia::engine::log::set_filter("warn"); }

qp::ProjectFile show_of(std::int64_t clips) {
  qp::ProjectFile p;
  for (std::int64_t i = 0; i < clips; ++i) {
    Clip c = *Clip::make_default();
    c.column = static_cast<std::uint64_t>(i % 16);
    c.row = static_cast<std::uint64_t>(i / 16);
    p.clips.push_back(std::move(c));
  }
  return p;
}

void BM_ProjectSave(benchmark::State& state) {
  quiet_logs();
  const qp::ProjectFile project = show_of(state.range(0));
  ScratchDir dir;
  const fs::path file = dir.path() / "show.quor";
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto saved = qp::save_project(file, project);
    if (!saved) state.SkipWithError(saved.error().to_string().c_str());
    bytes = fs::file_size(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectSave)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ProjectLoadCurrent(benchmark::State& state) {
  quiet_logs();
  const std::string text = *qp::encode_project(show_of(state.range(0)));
  for (auto _ : state) {
    auto loaded = qp::load_project_from_str(text, std::nullopt);
    if (!loaded) state.SkipWithError(loaded.error().to_string().c_str());
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ProjectLoadCurrent)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same show written as version 2: every one of the 32 steps runs.
void BM_ProjectLoadFromVersion2(benchmark::State& state) {
  quiet_logs();
  std::string text = *qp::encode_project(show_of(state.range(0)));
  text.replace(text.find("\"version\": 34"), 13, "\"version\": 2");
  for (auto _ : state) {
    auto loaded = qp::load_project_from_str(text, std::nullopt);
    if (!loaded) state.SkipWithError(loaded.error().to_string().c_str());
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ProjectLoadFromVersion2)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

std::string legacy_document(std::int64_t clips) {
  const std::string clip =
      R"({"column": 1, "layer": 1, "lineNumPoints": 500, "pointsNumPoints": 100, "drawMode": "line",
          "duplicator": {"duplications": {"value": 2}, "MirrorMode": "none"},
          "oscX": {"waveform": "sine", "level": {"value": 50, "modulator": "a"}, "freq": {"value": 2}},
          "oscY": {"waveform": "triangle", "level": {"value": 50}}, "oscZ": {"waveform": "sine"},
          "image": {}, "color": {"hue": {"value": 120}, "saturation": {"value": 100}, "lightness": {"value": 50}},
          "camera": {}, "position": {"scale": {"value": 100}},
          "modulators": [{"id": "a", "type": "lfo", "lfo": {"level": {"value": 100}, "freq": {"value": 1},
                          "exponent": {}, "waveform": "sine", "phaseOffset": {}, "phaseMod": {}}}]})";
  std::string text = R"({"clips": [)";
  for (std::int64_t i = 0; i < clips; ++i) text += (i ? "," : "") + clip;
  return text + "]}";
}

void BM_ProjectLoadLegacy(benchmark::State& state) {
  quiet_logs();
  const std::string text = legacy_document(state.range(0));
  for (auto _ : state) {
    auto loaded = qp::load_project_from_str(text, std::nullopt);
    if (!loaded) state.SkipWithError(loaded.error().to_string().c_str());
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ProjectLoadLegacy)->Arg(1000)->Unit(benchmark::kMillisecond);

// A show of 8 clips whose files together hold the given number of bytes
// (incompressible); the process's peak resident memory is reported beside
// the time (a high-water mark: sizes run in increasing order).
void BM_ProjectExport(benchmark::State& state) {
  quiet_logs();
  ScratchDir dir;
  const std::int64_t total = state.range(0);
  constexpr int kFiles = 8;
  qp::ProjectFile project = show_of(kFiles);
  std::uint64_t seed = 88172645463325252ull;
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = dir.path() / ("media" + std::to_string(i) + ".png");
    std::string bytes(static_cast<std::size_t>(total / kFiles), '\0');
    for (char& b : bytes) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      b = static_cast<char>(seed);
    }
    std::ofstream(file, std::ios::binary) << bytes;
    project.clips[static_cast<std::size_t>(i)].layer_content_mut()->common_mut().set_file_source(
        file.string());
  }
  const fs::path target = dir.path() / "out.zip";
  for (auto _ : state) {
    auto done = qp::export_project(project, target, "show");
    if (!done) state.SkipWithError(done.error().to_string().c_str());
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.SetBytesProcessed(total * state.iterations());
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ProjectExport)->Arg(1 << 20)->Arg(16 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
