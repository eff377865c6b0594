// What the pacing benchmarks share: a lit circle to play, percentiles,
// the run length (QUORVEXIA_PACING_SECONDS, 10 by default), CPU time of the
// calling thread or of a named thread, and the scheduler's pass loop driven
// by hand on the real clock, so a benchmark can stand between an output
// model and its driver.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dac/presentation/output_model/adapter.hpp"
#include "dac/presentation/slice_pipeline.hpp"

namespace quorvexia::bench {

inline engine::SharedLaserPoints lit_circle(std::size_t n) {
  auto points = std::make_shared<engine::LaserPoints>();
  for (std::size_t i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    points->push_back(dac::LaserPoint{0.8f * std::cos(a), 0.8f * std::sin(a), 65535, 30000, 0, 65535});
  }
  return points;
}

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

inline dac::Duration pacing_time() {
  const char* env = std::getenv("QUORVEXIA_PACING_SECONDS");
  const double seconds = env ? std::atof(env) : 10.0;
  return dac::from_seconds(seconds > 0 ? seconds : 10.0);
}

inline double thread_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system time of this process's threads named `name` (as Linux
// keeps it: at most 15 bytes), summed.
inline double named_thread_cpu_seconds(const std::string& name) {
  const std::string kept = name.substr(0, 15);
  double seconds = 0;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string got;
    std::getline(comm, got);
    if (got != kept) continue;
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the closing parenthesis of the name: state is field 3,
    // utime and stime fields 14 and 15.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stod(field);
      if (i == 15) stime = std::stod(field);
    }
    seconds += (utime + stime) / tick;
  }
  return seconds;
}

struct PacedRun {
  double wall_seconds = 0;
  double cpu_seconds = 0;  // of the thread that paced
};

// Arms a session at 30 kpps playing a 1000-point circle and steps `adapter`
// against `backend` for `length`; `due`, when given, collects the deadline
// each step waited for (adapters that have one).
template <class Adapter>
PacedRun run_paced(dac::BackendKind& backend, Adapter& adapter, dac::Duration length,
                   std::vector<dac::Instant>* due = nullptr) {
  using namespace std::chrono_literals;
  dac::SlicePipelineSettings settings;
  settings.transition_fn = dac::default_transition;
  auto pipeline = std::make_unique<dac::SlicePipeline>(std::move(settings));
  pipeline->submit_frame(lit_circle(1000));
  dac::SourceOwned source = dac::SourceOwned::fifo(std::move(pipeline));
  auto [tx, rx] = engine::make_channel<dac::ControlMsg>();
  dac::SessionShared shared(std::move(tx), dac::Duration::zero(), dac::PpsState{30000, 1, 100000});
  (void)dac::SessionControl(std::shared_ptr<dac::SessionShared>(&shared, [](dac::SessionShared*) {})).arm();
  while (rx.try_receive()) {
  }  // the arm's wake-up is not part of the pacing
  auto metrics = dac::FrameSessionMetrics::create(true);
  dac::ShutterState shutter = dac::ShutterState::Unknown;
  dac::ErrorHook on_error = [](dac::Error) {};
  const dac::Clock& clock = dac::system_clock();
  const dac::Instant start = clock.now();
  const double cpu0 = thread_cpu_seconds();
  const dac::Instant end = start + length;
  while (clock.now() < end) {
    if constexpr (requires { adapter.next_deadline(); }) {
      if (due) due->push_back(adapter.next_deadline());
    }
    dac::LoopCtx ctx{source, 80ms, backend, shared, rx, *metrics, shutter, on_error, clock, 30000, true};
    if (shutter != dac::ShutterState::Open) ctx.set_shutter(true);
    (void)adapter.step(ctx);
  }
  return PacedRun{dac::to_seconds(clock.now() - start), thread_cpu_seconds() - cpu0};
}

}  // namespace quorvexia::bench
