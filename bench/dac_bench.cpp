// The DAC library's real-time paths: the slice pipeline's cost per point
// (presentation, colour delay, final clamp) for 1000-point chunks, and the
// pacing of the timed-UDP and network-FIFO output models on the real clock
// against a driver that accepts everything at once: slice lateness
// (p50, p99, max) and the CPU share of the thread that paces.
//
// The pacing benchmarks run for QUORVEXIA_PACING_SECONDS (10 by default).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dac/backend/backend_kind.hpp"
#include "dac/presentation/output_model/network_fifo.hpp"
#include "dac/presentation/output_model/udp_timed.hpp"
#include "dac/presentation/slice_pipeline.hpp"
#include "pacing_rig.hpp"

namespace {

using namespace quorvexia;
using namespace quorvexia::dac;
using namespace std::chrono_literals;

void BM_SlicePipelineChunk(benchmark::State& state) {
  SlicePipelineSettings settings;
  settings.transition_fn = default_transition;
  settings.color_delay = 150us;  // 5 points at 30 kpps
  settings.startup_blank = 1ms;
  SlicePipeline pipeline(std::move(settings));
  pipeline.submit_frame(quorvexia::bench::lit_circle(1200));
  const auto chunk = static_cast<std::uint64_t>(state.range(0));
  std::uint64_t frames = 0;
  for (auto _ : state) {
    // A new frame every few chunks, so transitions are part of the figure.
    if (++frames % 4 == 0) pipeline.submit_frame(quorvexia::bench::lit_circle(1200));
    auto out = pipeline.produce_chunk(chunk, 30000, true);
    benchmark::DoNotOptimize(out.data());
    pipeline.commit_written(out.size(), true);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(chunk));
  state.counters["ns_per_point"] = benchmark::Counter(
      static_cast<double>(state.iterations() * chunk),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_SlicePipelineChunk)->Arg(1000);

// Accepts every write at once and notes when it came; keeps a decaying
// estimate so the network model sees its buffer drain in real time.
class NullDriver final : public FifoBackend {
 public:
  NullDriver(DacType type) : type_(type), caps_(caps_for_dac_type(type)), estimator_(system_clock().now()) {}
  DacType dac_type() const override { return type_; }
  const DacCapabilities& caps() const override { return caps_; }
  Result<> connect() override { return {}; }
  Result<> disconnect() override { return {}; }
  bool is_connected() const override { return true; }
  Result<> stop() override { return {}; }
  Result<> set_shutter(bool) override { return {}; }
  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override {
    const Instant now = system_clock().now();
    estimator_.record_send(now, points.size(), pps);
    writes.push_back({now, points.size()});
    return WriteOutcome::Written;
  }
  const BufferEstimator* estimator() const override { return &estimator_; }

  struct Seen {
    Instant at;
    std::size_t points;
  };
  std::vector<Seen> writes;

 private:
  DacType type_;
  DacCapabilities caps_;
  SoftwareDecayEstimator estimator_;
};

// Runs an adapter against the null driver at 30 kpps; `lateness` turns the
// driver's write log into per-slice lateness in microseconds.
template <class Adapter, class Lateness>
void run_pacing(benchmark::State& state, DacType type, Adapter& adapter, std::vector<Instant>* due,
                Lateness lateness) {
  auto owned = std::make_unique<NullDriver>(type);
  NullDriver* driver = owned.get();
  BackendKind backend = std::move(BackendKind::fifo(std::move(owned)).value());
  for (auto _ : state) {
    const quorvexia::bench::PacedRun run =
        quorvexia::bench::run_paced(backend, adapter, quorvexia::bench::pacing_time(), due);
    std::vector<double> late = lateness(driver->writes);
    state.counters["late_p50_us"] = quorvexia::bench::percentile(late, 0.5);
    state.counters["late_p99_us"] = quorvexia::bench::percentile(late, 0.99);
    state.counters["late_max_us"] = late.empty() ? 0.0 : *std::max_element(late.begin(), late.end());
    state.counters["cpu_percent"] = 100.0 * run.cpu_seconds / run.wall_seconds;
    state.counters["writes"] = static_cast<double>(driver->writes.size());
  }
}

void BM_PacingUdpTimed(benchmark::State& state) {
  UdpTimedAdapter adapter(179, system_clock());
  std::vector<Instant> due;
  run_pacing(state, DacFamily::Idn, adapter, &due, [&](const std::vector<NullDriver::Seen>& writes) {
    // Every step writes one slice; its lateness is the write's time past the
    // deadline the step waited for.
    std::vector<double> late;
    for (std::size_t i = 0; i < writes.size() && i < due.size(); ++i) {
      late.push_back(std::max(0.0, to_seconds(writes[i].at - due[i]) * 1e6));
    }
    return late;
  });
}
BENCHMARK(BM_PacingUdpTimed)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PacingNetworkFifo(benchmark::State& state) {
  NetworkFifoAdapter adapter(1799);
  run_pacing(state, DacFamily::EtherDream, adapter, nullptr, [](const std::vector<NullDriver::Seen>& writes) {
    // A top-up is late by how much longer it came than the previous write's
    // points take to play.
    std::vector<double> late;
    for (std::size_t i = 1; i < writes.size(); ++i) {
      const double played = static_cast<double>(writes[i - 1].points) / 30000.0;
      late.push_back(std::max(0.0, (to_seconds(writes[i].at - writes[i - 1].at) - played) * 1e6));
    }
    return late;
  });
}
BENCHMARK(BM_PacingNetworkFifo)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
