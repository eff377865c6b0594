// Laser output management: the safety output filter per point, and the DAC
// manager's per-tick update with 32 open sessions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "runtime/dac/connection.hpp"
#include "runtime/dac/connection/safety.hpp"
#include "runtime/tests/support/fake_session.hpp"

namespace {

using quorvexia::engine::LaserPoint;
namespace rdac = quorvexia::runtime::dac;

// A lit figure with a jump every 100 points: the motion pass limits, the
// energy pass measures, the invariants pass clamps nothing.
std::vector<LaserPoint> figure(std::size_t n) {
  std::vector<LaserPoint> points(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    const float r = (i / 100) % 2 ? 0.8f : 0.3f;
    points[i] = LaserPoint{r * std::cos(a), r * std::sin(a), 50000, 20000, 0, 65535};
  }
  return points;
}

void BM_SafetyFilterPerPoint(benchmark::State& state) {
  rdac::SafetyFilterSettings settings;
  settings.dac_name = "bench:1";
  settings.motion_limits = std::make_shared<quorvexia::engine::pipeline::SharedMotionLimits>(16);
  settings.park_position = std::make_shared<rdac::ParkPositionCell>(std::pair{0.0f, 0.0f});
  rdac::QuorvexiaOutputFilter filter(std::move(settings));
  const auto source = figure(1000);
  std::vector<LaserPoint> batch = source;
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), batch.begin());
    filter.filter(batch, quorvexia::dac::OutputFilterContext{100000});
    benchmark::DoNotOptimize(batch.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_SafetyFilterPerPoint);

void BM_DacManagerUpdate32(benchmark::State& state) {
  auto [worker, lists] = rdac::DacDiscoveryWorker::fed_by_hand();
  rdac::DacManagerOptions options;
  options.discovery_worker.emplace(std::move(worker));
  options.enabled_types.enable(rdac::virtual_dac_type());
  auto manager = rdac::DacManager::discovering(std::move(options));
  std::set<std::string> allowed;
  for (int i = 0; i < 32; ++i) {
    const std::string id = "virtual:" + std::to_string(i);
    allowed.insert(id);
    manager->insert_entry(id, quorvexia::runtime::testing::fake_entry(id, "Bench " + std::to_string(i)));
    manager->stream_params[id] = rdac::DacStreamParams{};
  }
  manager->set_allowed_device_ids(allowed);
  if (manager->entry_count() != 32) state.SkipWithError("entries were stopped");
  for (auto _ : state) manager->update();
  manager->shutdown_and_wait(std::chrono::seconds(5));
}
BENCHMARK(BM_DacManagerUpdate32);

}  // namespace
