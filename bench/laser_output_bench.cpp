// The laser output report over a virtual DAC whose window holds 65,536
// points: the whole report, and apart from it the drain and copy the
// observer's lock is held for. Between reports the tap pushes one more
// slice of 1024 points, as a running DAC does. Per-call times are taken by
// hand so the 50th and 99th percentiles can be given.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/laser/laser.hpp"
#include "runtime/control/dispatch/laser_output.hpp"
#include "runtime/dac/virtual_dac.hpp"
#include "runtime/pipeline/state/presented_frame.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace laser_output_bench {

namespace qr = quorvexia::runtime;
using quorvexia::engine::LaserPoint;

struct VirtualDac {
  std::shared_ptr<qr::dac::CaptureRings> rings = std::make_shared<qr::dac::CaptureRings>();
  std::shared_ptr<qr::dac::OutputObserver> observer = qr::dac::OutputObserver::capturing("generic", rings);
  qr::PipelineState state = qr::PipelineState::make_default();
  std::vector<LaserPoint> slice = std::vector<LaserPoint>(1024);
  std::uint64_t seq = 0;

  VirtualDac() {
    // A lit circle with a blanked jump every 256 points.
    for (std::size_t i = 0; i < slice.size(); ++i) {
      const float a = static_cast<float>(i) * 0.00613f;
      const std::uint16_t level = (i % 256) < 8 ? 0 : 65535;
      slice[i] = LaserPoint{0.8f * std::cos(a), 0.8f * std::sin(a), level, level, 0, level};
    }
    quorvexia::engine::laser::Laser laser;
    laser.id = 1;
    laser.dac = "virtual:1";
    state.lasers = std::make_shared<const std::vector<quorvexia::engine::laser::Laser>>(std::vector{laser});
    qr::DacState dac;
    dac.device.stable_id = "virtual:1";
    dac.device.dac_type = qr::dac::virtual_dac_type();
    dac.connected = true;
    state.dacs = std::make_shared<const std::vector<qr::DacState>>(std::vector{dac});
    state.dac_observers =
        std::make_shared<const std::unordered_map<std::string, std::shared_ptr<qr::dac::OutputObserver>>>(
            std::unordered_map<std::string, std::shared_ptr<qr::dac::OutputObserver>>{
                {"virtual:1", observer}});
    qr::PresentedFrame frame;
    frame.points = frame.points_presented = 32768;  // a window of 65,536
    frame.pps = 30000;
    state.presented_frames = std::make_shared<const qr::PresentedFrames>(qr::PresentedFrames{{1, frame}});
    for (int i = 0; i < 70; ++i) push();
    qr::copy_observed_output(*observer, 0);  // drained once, as the show thread does
  }
  void push() {
    rings->points.push(slice);
    qr::dac::SliceMeta meta;
    meta.seq = ++seq;
    meta.point_count = static_cast<std::uint32_t>(slice.size());
    meta.pps = 30000;
    rings->slices.push(meta);
  }
};

void percentiles(benchmark::State& st, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double p) {
    return micros[static_cast<std::size_t>(std::lround(p * (micros.size() - 1)))];
  };
  st.counters["p50_us"] = at(0.5);
  st.counters["p99_us"] = at(0.99);
}

template <class F>
void timed(benchmark::State& st, VirtualDac& dac, F&& call) {
  std::vector<double> micros;
  for (auto _ : st) {
    dac.push();
    const auto t0 = std::chrono::steady_clock::now();
    call();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - t0;
    st.SetIterationTime(spent.count());
    micros.push_back(spent.count() * 1e6);
  }
  percentiles(st, micros);
}

void BM_LaserOutputReport(benchmark::State& st) {
  VirtualDac dac;
  timed(st, dac, [&] {
    auto r = qr::laser_output_report(dac.state, 1, 0, qr::PointsSample::None);
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_LaserOutputReport)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the report holds the observer's lock for: drain and copy (the
// storage is made before the lock, and is made here too).
void BM_LaserOutputReportLockHeld(benchmark::State& st) {
  VirtualDac dac;
  timed(st, dac, [&] {
    auto c = qr::copy_observed_output(*dac.observer, 65536);
    benchmark::DoNotOptimize(c);
  });
}
BENCHMARK(BM_LaserOutputReportLockHeld)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace laser_output_bench
