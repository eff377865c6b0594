// Cost of turning one rendered frame into one laser's DAC points, on a fixed
// corpus at 30 and 100 kpps (time per frame, points emitted, heap
// allocations per conversion), of a frame-cache hit, and of each output
// safety pass per point over batches of 1000 points. The output goal
// (16 clips x 8 lasers at 60 fps in 10 % of a core) leaves about 200 us per
// uncached laser frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>

#include "bench/convert_frames.hpp"
#include "engine/pipeline/energy.hpp"
#include "engine/pipeline/frame_cache.hpp"
#include "engine/pipeline/motion.hpp"
#include "engine/pipeline/output/conversion/conversion.hpp"
#include "engine/pipeline/output_invariants.hpp"
#include "testing/alloc_counter.hpp"

namespace laser_pipeline_bench {

using namespace quorvexia::engine;
using namespace quorvexia::engine::pipeline;
using quorvexia::bench::convert_frames::corpus;
using quorvexia::bench::convert_frames::kCorpusNames;

void BM_ConvertFrame(benchmark::State& state) {
  const FrameGraph& frame = corpus(static_cast<int>(state.range(0)));
  laser_profile::LaserProfile profile = laser_profile::default_laser_profile();
  profile.pps = static_cast<std::uint32_t>(state.range(1));
  const TransitionSettings transition = TransitionSettings::from_profile(profile);
  const laser::Laser laser;  // the default quad: every point is mapped
  ScannerScratch scratch;
  std::size_t points =
      convert_frame_graph_for_laser_with_state(frame, laser, &profile, transition, scratch, 1.0f).size();
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    laser::LaserFrame f =
        convert_frame_graph_for_laser_with_state(frame, laser, &profile, transition, scratch, 1.0f);
    benchmark::DoNotOptimize(f.points->data());
  }
  state.SetLabel(kCorpusNames[state.range(0)]);
  state.counters["points"] = static_cast<double>(points);
  state.counters["allocs_per_frame"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConvertFrame)->ArgsProduct({{0, 1, 2, 3, 4}, {30000, 100000}})->Unit(benchmark::kMicrosecond);

void BM_FrameCacheHit(benchmark::State& state) {
  FrameCache cache(64);
  const auto frame = std::make_shared<const laser::LaserFrame>();
  for (std::uint64_t i = 0; i < 63; ++i)
    cache.insert(FrameCacheKey{"helios:stage-left", i, 3, i, 1, 1000}, frame);
  const FrameCacheKey key{"helios:stage-left", 17, 3, 17, 1, 1000};
  for (auto _ : state) benchmark::DoNotOptimize(cache.get(key));
}
BENCHMARK(BM_FrameCacheHit);

LaserPoints batch() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-1.0f, 1.0f);
  LaserPoints pts;
  for (int i = 0; i < 1000; ++i) pts.push_back(LaserPoint{pos(rng), pos(rng), 40000, 20000, 0, 65535});
  return pts;
}

// Points per second (the batch is refreshed from a copy in every iteration,
// which the figure includes).
void report_per_point(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * 1000); }

void BM_MotionSafetyPass(benchmark::State& state) {
  const LaserPoints source = batch();
  LaserPoints pts = source;
  MotionCarry carry;
  SmootherState smoother;
  smoother.long_smoother = state.range(0) != 0;
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), pts.begin());
    benchmark::DoNotOptimize(apply_motion_safety_pipeline(pts, carry, 16, smoother));
  }
  report_per_point(state);
}
BENCHMARK(BM_MotionSafetyPass)->Arg(0)->Arg(1);

void BM_EnergySafetyPass(benchmark::State& state) {
  const LaserPoints source = batch();
  LaserPoints pts = source;
  EnergyState energy;
  const EnergySafetyConfig config;
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), pts.begin());
    benchmark::DoNotOptimize(apply_energy_safety(pts, 30000, energy, config));
  }
  report_per_point(state);
}
BENCHMARK(BM_EnergySafetyPass);

void BM_OutputInvariantsPass(benchmark::State& state) {
  const LaserPoints source = batch();
  LaserPoints pts = source;
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), pts.begin());
    benchmark::DoNotOptimize(repair_points_in_place(pts, 0.0f, 0.0f));
  }
  report_per_point(state);
}
BENCHMARK(BM_OutputInvariantsPass);

}  // namespace laser_pipeline_bench
