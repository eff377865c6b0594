// The sound-card and USB outputs' per-write work: the point resampler
// (30000 points/s to 48000 Hz, six-channel stream points), the audio data
// callback per 256- and 1024-frame period (the queue refilled to its 9600
// samples outside the timing whenever it runs short; the callback takes no
// lock and allocates nothing, see the DAC tests), and the Helios
// conversion and encoding of a 4095-point frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dac/protocols/avb/runtime.hpp"
#include "dac/protocols/helios/backend.hpp"
#include "dac/protocols/helios/native.hpp"
#include "dac/resample/stream_point.hpp"

namespace {

using namespace quorvexia;
using namespace quorvexia::dac;

std::vector<StreamPoint> stream_circle(std::size_t n) {
  std::vector<StreamPoint> out;
  for (std::size_t i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    out.push_back({0.8f * std::cos(a), 0.8f * std::sin(a), 1, 0.5f, 0, 1});
  }
  return out;
}

void BM_ResampleStreamPoints(benchmark::State& state) {
  const auto points = stream_circle(1000);
  PointResampler<StreamPoint> resampler;
  resampler.set_rates(30000, 48000);
  std::uint64_t samples = 0;
  float sink = 0;
  for (auto _ : state) {
    resampler.push(std::span<const StreamPoint>(points), [&](const StreamPoint& s) {
      sink += s.x;
      ++samples;
    });
  }
  benchmark::DoNotOptimize(sink);
  state.counters["samples_per_s"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResampleStreamPoints);

void BM_AvbDataCallback(benchmark::State& state) {
  const auto frames = static_cast<std::size_t>(state.range(0));
  avb::RuntimeState runtime(48000, true);
  std::vector<float> buffer(frames * 6);
  for (auto _ : state) {
    if (runtime.queue.len() < frames) {
      state.PauseTiming();
      while (runtime.queue.push({0.1f, -0.2f, 1, 0.5f, 0, 1})) {
      }
      state.ResumeTiming();
    }
    avb::fill_output_frames(runtime, 6, std::span(buffer));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames));
}
BENCHMARK(BM_AvbDataCallback)->Arg(256)->Arg(1024);

void BM_HeliosConvertAndEncode(benchmark::State& state) {
  std::vector<LaserPoint> points;
  for (std::size_t i = 0; i < helios::kMaxPoints; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / helios::kMaxPoints;
    points.push_back(LaserPoint{0.8f * std::cos(a), 0.8f * std::sin(a), 65535, 30000, 0, 65535});
  }
  std::vector<helios::HeliosPoint> converted;
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    converted.clear();
    for (const LaserPoint& p : points) converted.push_back(helios::to_helios_point(p));
    helios::encode_frame_into(30000, converted, helios::kFrameFlags, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * helios::kMaxPoints));
}
BENCHMARK(BM_HeliosConvertAndEncode);

}  // namespace
