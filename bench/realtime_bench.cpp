// The real-time hand-offs: a ring channel passing values from one producer
// thread to one consumer thread (time per item), and a log call on a thread
// marked real-time with its logger enabled (formatted and queued, or
// dropped when the writer falls behind) and disabled (one atomic load).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <thread>

#include "engine/util/log.hpp"
#include "engine/util/ring_channel.hpp"

namespace {

using namespace quorvexia::engine;

void BM_RingOneProducerOneConsumer(benchmark::State& state) {
  constexpr std::uint64_t kBatch = 1 << 20;
  for (auto _ : state) {
    auto [tx, rx] = make_ring_channel<std::uint64_t>(1024);
    std::thread producer([tx = std::move(tx)]() mutable {
      for (std::uint64_t i = 0; i < kBatch; ++i)
        while (!tx.try_send(i)) std::this_thread::yield();
    });
    std::uint64_t received = 0, sum = 0;
    while (received < kBatch) {
      if (auto v = rx.try_receive()) {
        sum += *v;
        ++received;
      } else {
        std::this_thread::yield();
      }
    }
    producer.join();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBatch));
  state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RingOneProducerOneConsumer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost of the ring itself, without two threads' scheduling: a send and
// a receive on one thread.
void BM_RingSendReceiveOneThread(benchmark::State& state) {
  auto [tx, rx] = make_ring_channel<std::uint64_t>(1024);
  std::uint64_t i = 0, sum = 0;
  for (auto _ : state) {
    (void)tx.try_send(++i);
    sum += *rx.try_receive();
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RingSendReceiveOneThread);

// Records go nowhere, so the writer thread keeps up as fast as it can.
class NoOutput : public log::Output {
 public:
  void write(log::Level, std::string_view, std::string_view) override {}
};

void log_on_realtime_thread(benchmark::State& state, log::Level level) {
  log::set_output(std::make_shared<NoOutput>());
  const log::Logger& logger = log::get("quorvexia_engine::bench::realtime");
  logger.set_level(level);
  // Benchmark runs its loop on the calling thread: mark it for the run.
  std::thread runner([&] {
    log::mark_realtime_thread();
    std::uint64_t tick = 0;
    for (auto _ : state) logger.info("tick {} frame of {} points at {:.3f}", ++tick, 500, 0.25);
  });
  runner.join();
  log::flush();
  log::set_output(nullptr);
}

void BM_LogRealtimeEnabled(benchmark::State& state) { log_on_realtime_thread(state, log::Level::Info); }
BENCHMARK(BM_LogRealtimeEnabled);

void BM_LogRealtimeDisabled(benchmark::State& state) { log_on_realtime_thread(state, log::Level::Off); }
BENCHMARK(BM_LogRealtimeDisabled);

}  // namespace
