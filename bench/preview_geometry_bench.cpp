// Cost of one preview geometry build: a frame of curves with a few blanks
// and isolated points, at 512 × 512 with each switch; allocations per call
// after the first (the buffers and the thread's scratch are warm).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/geometry/preview.hpp"
#include "testing/alloc_counter.hpp"

namespace {

using namespace quorvexia::engine;

std::vector<vectorizer::Point> curve_frame(int count) {
  std::vector<vectorizer::Point> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    const bool blank = i % 97 == 0;
    points.push_back(vectorizer::Point{1, static_cast<std::uint8_t>(i % 255), 180, 90, 0.9f * std::sin(3 * t),
                                       0.9f * std::cos(5 * t), static_cast<std::uint8_t>(blank ? 1 : 0)});
  }
  return points;
}

// Arguments: point count, laser limitations, velocity dimming.
void BM_BuildGeometry(benchmark::State& state) {
  const auto points = curve_frame(static_cast<int>(state.range(0)));
  const geometry::GeometryParams params{points, 512, 512, 2, state.range(1) != 0, state.range(2) != 0};
  geometry::GeometryBuffers out;
  geometry::build_geometry_into(params, out);
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    geometry::build_geometry_into(params, out);
    benchmark::DoNotOptimize(out.vertices.data());
  }
  state.counters["allocs_per_call"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                      static_cast<double>(state.iterations());
  state.counters["vertices"] = static_cast<double>(out.vertices.size());
}
BENCHMARK(BM_BuildGeometry)
    ->ArgsProduct({{1000, 16384}, {0, 1}, {0, 1}})
    ->ArgNames({"points", "limits", "dimming"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
