// Lifecycle log capture and the feedback report: the log output for a record
// that stays in memory and for one that is synced to the lifecycle file
// (every other non-real-time logger waits that long, the output being called
// under the log's write lock), the ring's snapshot, and a full report with a
// 1 MB project.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/feedback/payload.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/lasers_config.hpp"
#include "engine/json/record.hpp"
#include "engine/project/project_file.hpp"
#include "telemetry/lifecycle_log.hpp"
#include "testing/alloc_counter.hpp"

namespace {

namespace fs = std::filesystem;
using quorvexia::engine::log::Level;
using quorvexia::telemetry::LifecycleLog;

// A data directory of its own and standard error sent nowhere while alive.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "quorvexia-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    ::setenv("QUORVEXIA_DATA_DIR", path_.c_str(), 1);
    saved_stderr_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  ~Scratch() {
    ::dup2(saved_stderr_, STDERR_FILENO);
    ::close(saved_stderr_);
    ::unsetenv("QUORVEXIA_DATA_DIR");
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  int saved_stderr_ = -1;
};

void run_writes(benchmark::State& state, std::string_view target, std::string_view message) {
  Scratch scratch;
  LifecycleLog log;
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) log.write(Level::Info, target, message);
  state.counters["allocs_per_line"] =
      static_cast<double>(quorvexia::heap::thread_allocations() - before) / static_cast<double>(state.iterations());
}

void BM_LifecycleLogPlainRecord(benchmark::State& state) {
  run_writes(state, "quorvexia_runtime::pipeline::construction", "[DAC Discovery] Active DAC filter: {}");
}
BENCHMARK(BM_LifecycleLogPlainRecord);

void BM_LifecycleLogCapturedRecord(benchmark::State& state) {
  run_writes(state, "quorvexia_runtime::dac::connection::lifecycle", "[DAC Session] Opening 'virtual:1'");
}
BENCHMARK(BM_LifecycleLogCapturedRecord)->Unit(benchmark::kMicrosecond);

void fill_ring(LifecycleLog& log) {
  for (int i = 0; i < 500; ++i) {
    log.write(Level::Info, "quorvexia_runtime::pipeline::tick", "frame " + std::to_string(i) + " of the show, 600 points");
  }
}

void BM_LifecycleLogSnapshot500(benchmark::State& state) {
  Scratch scratch;
  LifecycleLog log;
  fill_ring(log);
  for (auto _ : state) benchmark::DoNotOptimize(log.snapshot());
}
BENCHMARK(BM_LifecycleLogSnapshot500)->Unit(benchmark::kMicrosecond);

void BM_FeedbackPayloadFull(benchmark::State& state) {
  Scratch scratch;
  LifecycleLog log;
  fill_ring(log);
  const std::string file_line = "[INFO] quorvexia_runtime::dac::connection::lifecycle: [DAC Session] Opening 'x'\n";
  std::string full;
  while (full.size() + file_line.size() < 262'144) full += file_line;
  for (const char* name : {"diagnostic-lifecycle.log", "diagnostic-lifecycle.previous.log"}) {
    std::ofstream(scratch.path() / name) << full;
  }
  namespace qp = quorvexia::engine::project;
  using quorvexia::engine::clip::Clip;
  qp::ProjectFile project;
  while (quorvexia::engine::json::to_json_text(project).size() < 1'000'000) {
    for (int i = 0; i < 50; ++i) project.clips.push_back(*Clip::make_default());
  }
  quorvexia::engine::config_file::AppPrefs prefs;
  quorvexia::engine::config_file::LasersConfig lasers;
  quorvexia::app::feedback::FeedbackRequest request{"me@example.org", "it broke",
                                                     quorvexia::app::feedback::FeedbackCategory::Bug,
                                                     &prefs, &lasers, &project, true, true};
  for (auto _ : state) benchmark::DoNotOptimize(quorvexia::app::feedback::build_payload(request, log));
  state.counters["project_bytes"] = static_cast<double>(quorvexia::engine::json::to_json_text(project).size());
}
BENCHMARK(BM_FeedbackPayloadFull)->Unit(benchmark::kMillisecond);

}  // namespace
