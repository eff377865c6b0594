// The show thread's own costs: building the state of an unchanged show (10,
// 1,000 and 5,000 clips, 4,096 receipts held), which should cost reference
// counts only, and draining 10,000 no-op commands through the loop.
#include <benchmark/benchmark.h>

#include "quiet_dacs.hpp"
#include "runtime/pipeline/loop/handle.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "testing/alloc_counter.hpp"

namespace {

namespace rt = quorvexia::runtime;


std::unique_ptr<rt::Pipeline> show_of(std::size_t clip_count, bool uncapped = false) {
  rt::PipelineConfig config;
  config.uncapped = uncapped;
  config.clips = quorvexia::bench::default_clips(clip_count);
  return quorvexia::bench::quiet_show(std::move(config));
}

void BM_BuildStateUnchanged(benchmark::State& state) {
  auto p = show_of(static_cast<std::size_t>(state.range(0)));
  for (std::uint64_t t = 1; t <= rt::CommandReceipts::kLimit; ++t) {
    p->command_receipts.push(rt::CommandReceipt{std::nullopt, nullptr, t});
  }
  benchmark::DoNotOptimize(p->build_state());  // the first build shares every part
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    auto s = p->build_state();
    benchmark::DoNotOptimize(s);
  }
  state.counters["allocs_per_build"] =
      benchmark::Counter(static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BuildStateUnchanged)->Arg(10)->Arg(1000)->Arg(5000);

void BM_DrainNoopCommands(benchmark::State& state) {
  constexpr int kCommands = 10000;
  auto p = show_of(10, /*uncapped=*/true);
  auto [tx, rx] = rt::make_command_channel();
  auto [stx, srx] = rt::make_state_channel();
  auto stats = std::make_shared<rt::CommandQueueStats>();
  rt::CommandSender sender(std::move(tx), stats);
  std::atomic<bool> stop{false};
  std::uint64_t passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kCommands; ++i) {
      sender.send(rt::PipelineCommand::control(rt::ControlCommand{rt::ControlCommand::Noop{}}));
    }
    state.ResumeTiming();
    rt::Pipeline::LoopIo io{rx, stx, *stats, stop};
    while (stats->queued.load(std::memory_order_relaxed) > 0) {
      p->run_pass(io);
      (void)srx.try_receive();
      ++passes;
    }
  }
  state.counters["passes"] =
      benchmark::Counter(static_cast<double>(passes) / static_cast<double>(state.iterations()));
  state.counters["ns_per_command"] =
      benchmark::Counter(static_cast<double>(kCommands) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrainNoopCommands)->Unit(benchmark::kMillisecond);

}  // namespace
