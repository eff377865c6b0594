// The network DAC drivers on loopback against peers in this process, each
// for QUORVEXIA_PACING_SECONDS (10 by default) at 30 kpps:
// - IDN into our own receiver: slice lateness of the timed-UDP model (p50,
//   p99), the arrival jitter of chunks against their timestamps (p50, p99),
//   the points received, and the CPU share of the sender worker and of the
//   thread that paces;
// - Ether Dream into the fake device: its ring level while playing (mean
//   and minimum, in ms) and underflows;
// - LaserCube network into the fake device: the gaps between point packets
//   (p50, p99, max) and how far the packets run ahead of playback (min,
//   mean, max, in ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

#include "dac/backend/backend_kind.hpp"
#include "dac/presentation/output_model/network_fifo.hpp"
#include "dac/presentation/output_model/udp_timed.hpp"
#include "dac/protocols/ether_dream/backend.hpp"
#include "dac/protocols/idn/backend.hpp"
#include "dac/protocols/lasercube_network/backend.hpp"
#include "dac/receiver/server.hpp"
#include "pacing_rig.hpp"
#include "support/fake_ether_dream.hpp"
#include "support/fake_lasercube.hpp"

namespace netdac_bench {

using namespace quorvexia::dac;
using quorvexia::bench::PacedRun;
using quorvexia::bench::pacing_time;
using quorvexia::bench::percentile;
using quorvexia::bench::run_paced;

// Notes when each chunk arrived and the timestamp it carried.
class ArrivalLog final : public receiver::ServerBehavior {
 public:
  struct Arrival {
    std::chrono::steady_clock::time_point at;
    std::uint32_t timestamp;
    std::size_t samples;
  };
  explicit ArrivalLog(std::shared_ptr<std::vector<Arrival>> out, std::shared_ptr<std::mutex> mutex)
      : out_(std::move(out)), mutex_(std::move(mutex)) {}
  void on_client_connected(const net::SocketAddress&) override {}
  void on_chunk_received(const receiver::ReceivedChunk& chunk) override {
    std::lock_guard lock(*mutex_);
    out_->push_back({std::chrono::steady_clock::now(), chunk.timestamp, chunk.samples.size()});
  }

 private:
  std::shared_ptr<std::vector<Arrival>> out_;
  std::shared_ptr<std::mutex> mutex_;
};

// Forwards to a real driver and notes when each accepted write went out.
class TimedWrites final : public FifoBackend {
 public:
  explicit TimedWrites(std::unique_ptr<FifoBackend> inner) : inner_(std::move(inner)) {
    writes.reserve(1 << 16);
  }
  DacType dac_type() const override { return inner_->dac_type(); }
  const DacCapabilities& caps() const override { return inner_->caps(); }
  Result<> connect() override { return inner_->connect(); }
  Result<> disconnect() override { return inner_->disconnect(); }
  bool is_connected() const override { return inner_->is_connected(); }
  Result<> stop() override { return inner_->stop(); }
  Result<> set_shutter(bool open) override { return inner_->set_shutter(open); }
  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override {
    const Instant at = system_clock().now();
    auto outcome = inner_->try_write_points(pps, points);
    if (outcome && *outcome == WriteOutcome::Written) writes.push_back(at);
    return outcome;
  }
  const BufferEstimator* estimator() const override { return inner_->estimator(); }
  std::optional<std::uint64_t> target_buffer_ceiling() const override {
    return inner_->target_buffer_ceiling();
  }

  std::vector<Instant> writes;

 private:
  std::unique_ptr<FifoBackend> inner_;
};

BackendKind fifo_kind(std::unique_ptr<FifoBackend> backend) {
  return std::move(BackendKind::fifo(std::move(backend)).value());
}

void BM_IdnIntoOwnReceiver(benchmark::State& state) {
  auto arrivals = std::make_shared<std::vector<ArrivalLog::Arrival>>();
  arrivals->reserve(1 << 16);
  auto mutex = std::make_shared<std::mutex>();
  auto handle = receiver::IdnServer::spawn(receiver::ServerConfig::make("bench"),
                                           std::make_unique<ArrivalLog>(arrivals, mutex));
  if (!handle) return state.SkipWithError("the receiver could not bind");
  idn::ServerInfo server;
  server.addresses.push_back(handle->local_address());
  server.services.push_back(idn::ServiceInfo{"Laser1", idn::ServiceType::from_code(0x80), 1, 0, 0});
  auto timed = std::make_unique<TimedWrites>(std::make_unique<idn::IdnBackend>(server, server.services[0]));
  TimedWrites* writes = timed.get();
  BackendKind backend = fifo_kind(std::move(timed));
  if (!backend.connect()) return state.SkipWithError("the IDN backend could not connect");
  UdpTimedAdapter adapter(backend.caps().max_points_per_chunk, system_clock());
  std::vector<Instant> due;
  for (auto _ : state) {
    const double sender0 = quorvexia::bench::named_thread_cpu_seconds("idn-sender");
    const PacedRun run = run_paced(backend, adapter, pacing_time(), &due);
    const double sender = quorvexia::bench::named_thread_cpu_seconds("idn-sender") - sender0;
    (void)backend.disconnect();
    // A slice is late by its write's time past the last deadline before it.
    std::vector<double> late;
    auto deadline = due.begin();
    for (const Instant at : writes->writes) {
      while (deadline + 1 != due.end() && *(deadline + 1) <= at) ++deadline;
      if (*deadline <= at) late.push_back(to_seconds(at - *deadline) * 1e6);
    }
    std::lock_guard lock(*mutex);
    // Each chunk against the one before: how much longer (or shorter) the
    // gap between their arrivals was than the gap between their timestamps.
    // Points received short of 30000 a second are slices skipped after
    // stalls of the pacing thread.
    std::vector<double> jitter;
    std::uint64_t received = 0;
    for (std::size_t i = 0; i < arrivals->size(); ++i) {
      const auto& a = (*arrivals)[i];
      received += a.samples;
      if (i == 0) continue;
      const auto& b = (*arrivals)[i - 1];
      const double gap_us = std::chrono::duration<double, std::micro>(a.at - b.at).count();
      jitter.push_back(
          std::abs(gap_us - static_cast<double>(static_cast<std::uint32_t>(a.timestamp - b.timestamp))));
    }
    state.counters["slice_late_p50_us"] = percentile(late, 0.5);
    state.counters["slice_late_p99_us"] = percentile(late, 0.99);
    state.counters["arrival_jitter_p50_us"] = percentile(jitter, 0.5);
    state.counters["arrival_jitter_p99_us"] = percentile(jitter, 0.99);
    state.counters["sender_cpu_percent"] = 100.0 * sender / run.wall_seconds;
    state.counters["scheduler_cpu_percent"] = 100.0 * run.cpu_seconds / run.wall_seconds;
    state.counters["points_received"] = static_cast<double>(received);
  }
}
BENCHMARK(BM_IdnIntoOwnReceiver)->Iterations(1)->Unit(benchmark::kMillisecond);

// The argument is the device's ring: 1799 points (the common one, whose
// 80 % ceiling holds 48 ms) or 3899 (room for the 80 ms target).
void BM_EtherDreamIntoFakePeer(benchmark::State& state) {
  quorvexia::dac::testing::FakeEtherDream::Config config;
  config.capacity = static_cast<std::uint16_t>(state.range(0));
  quorvexia::dac::testing::FakeEtherDream device(net::SocketAddress::v4(127, 0, 0, 2, 0), config);
  ether_dream::BroadcastInfo sighting;
  sighting.buffer_capacity = config.capacity;
  BackendKind backend =
      fifo_kind(std::make_unique<ether_dream::EtherDreamBackend>(sighting, device.address()));
  if (!backend.connect()) return state.SkipWithError("the Ether Dream backend could not connect");
  NetworkFifoAdapter adapter(backend.caps().max_points_per_chunk);
  for (auto _ : state) {
    const PacedRun run = run_paced(backend, adapter, pacing_time());
    const auto stats = device.stats();
    (void)backend.disconnect();
    const double playing = std::max(stats.playing_seconds, 1e-9);
    state.counters["level_mean_ms"] = stats.level_seconds / playing / 30.0;
    state.counters["level_min_ms"] =
        stats.min_level_playing == UINT64_MAX ? 0.0 : static_cast<double>(stats.min_level_playing) / 30.0;
    state.counters["underflows"] = static_cast<double>(stats.underflows);
    state.counters["points_played"] = static_cast<double>(stats.points_played);
    state.counters["scheduler_cpu_percent"] = 100.0 * run.cpu_seconds / run.wall_seconds;
  }
}
BENCHMARK(BM_EtherDreamIntoFakePeer)->Arg(1799)->Arg(3899)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaserCubePacketPacing(benchmark::State& state) {
  quorvexia::dac::testing::FakeLaserCube device;
  BackendKind backend =
      fifo_kind(std::make_unique<lasercube_network::LaserCubeNetworkBackend>(device.device()));
  if (!backend.connect()) return state.SkipWithError("the LaserCube backend could not connect");
  NetworkFifoAdapter adapter(backend.caps().max_points_per_chunk);
  for (auto _ : state) {
    const PacedRun run = run_paced(backend, adapter, pacing_time());
    const double transport = quorvexia::bench::named_thread_cpu_seconds("lasercube-network-transport");
    (void)backend.disconnect();
    std::vector<double> gaps_us;
    std::vector<double> ahead_ms;
    std::optional<std::chrono::steady_clock::time_point> first;
    std::optional<std::chrono::steady_clock::time_point> previous;
    double sent = 0;  // points in earlier packets
    for (const auto& e : device.events()) {
      if (e.command) continue;
      if (previous) gaps_us.push_back(std::chrono::duration<double, std::micro>(e.at - *previous).count());
      if (!first) first = e.at;
      previous = e.at;
      // How much playing time was queued when this packet came.
      const double elapsed = std::chrono::duration<double, std::milli>(e.at - *first).count();
      ahead_ms.push_back(sent / 30.0 - elapsed);
      sent += static_cast<double>(e.samples);
    }
    state.counters["gap_p50_us"] = percentile(gaps_us, 0.5);
    state.counters["gap_p99_us"] = percentile(gaps_us, 0.99);
    state.counters["gap_max_us"] = gaps_us.empty() ? 0.0 : *std::max_element(gaps_us.begin(), gaps_us.end());
    state.counters["packets"] = static_cast<double>(gaps_us.size() + 1);
    state.counters["scheduler_cpu_percent"] = 100.0 * run.cpu_seconds / run.wall_seconds;
    state.counters["transport_cpu_percent"] = 100.0 * transport / run.wall_seconds;
    state.counters["ahead_min_ms"] =
        ahead_ms.empty() ? 0.0 : *std::min_element(ahead_ms.begin(), ahead_ms.end());
    state.counters["ahead_max_ms"] =
        ahead_ms.empty() ? 0.0 : *std::max_element(ahead_ms.begin(), ahead_ms.end());
    state.counters["ahead_mean_ms"] =
        ahead_ms.empty()
            ? 0.0
            : std::accumulate(ahead_ms.begin(), ahead_ms.end(), 0.0) / static_cast<double>(ahead_ms.size());
  }
}
BENCHMARK(BM_LaserCubePacketPacing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace netdac_bench
