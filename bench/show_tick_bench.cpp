// The show's whole tick with rendering, on DACs that take every frame and
// drop it: 1, 4, 16 and 64 playing clips on 1, 8 and 32 lasers, with 0, 50
// and 100 % of the clips drawn per laser. Each clip plays on its own output
// group; laser n shows the clip of group n mod clips, so every clip plays
// and groups beyond the lasers play without showing. A laser-independent
// clip is a lissajous layer; a laser-dependent one adds the mixed graph
// whose camera pans by laser index. Counters: p50 and p99 of the tick in
// µs (against the 16.7 ms period and the 5 ms warning) and the heap
// allocations of one steady tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/quiet_dacs.hpp"
#include "bench/show_setup.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "testing/alloc_counter.hpp"

namespace show_tick_bench {

namespace eng = quorvexia::engine;
namespace rt = quorvexia::runtime;

// Every DAC is connected and takes every frame, which goes nowhere.
struct TakingDacs final : quorvexia::bench::QuietDacs {
  bool is_connected_by_name(std::string_view) override { return true; }
  bool submit_frame(std::string_view, eng::laser::LaserFrame frame, const eng::laser_profile::TravelDwells&,
                    const eng::laser_profile::TravelProfile&) override {
    benchmark::DoNotOptimize(frame);
    return true;
  }
};

void BM_ShowTick(benchmark::State& state) {
  const auto clips = static_cast<std::uint32_t>(state.range(0));
  const auto lasers = static_cast<std::uint32_t>(state.range(1));
  const auto dependent_percent = static_cast<std::uint32_t>(state.range(2));
  const std::uint32_t dependent = clips * dependent_percent / 100;

  rt::PipelineConfig config = quorvexia::bench::show_config(clips, lasers, dependent);
  rt::PipelineServices services;
  services.dacs = std::make_unique<TakingDacs>();
  auto p = rt::Pipeline::with_services(std::move(config), std::move(services));
  quorvexia::bench::play_every_group(*p, clips);

  auto now = p->last_tick_at;
  auto tick = [&] {
    now += std::chrono::microseconds(16667);
    p->services.tick->tick_at(*p, now);
  };
  for (int i = 0; i < 30; ++i) tick();  // handlers made, evaluators and caches warm

  std::vector<double> micros;
  micros.reserve(1 << 16);
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = quorvexia::heap::thread_allocations();
    const auto started = std::chrono::steady_clock::now();
    tick();
    const auto took = std::chrono::steady_clock::now() - started;
    allocations += quorvexia::heap::thread_allocations() - before;
    if (micros.size() < micros.capacity()) {
      micros.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros.empty() ? 0.0
                          : micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["allocs_per_tick"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["lasers_with_frames"] = static_cast<double>(p->tick.laser_frames.size());
}
BENCHMARK(BM_ShowTick)
    ->ArgsProduct({{1, 4, 16, 64}, {1, 8, 32}, {0, 50, 100}})
    ->ArgNames({"clips", "lasers", "dependent_pct"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace show_tick_bench
