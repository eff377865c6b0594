// Cost of one shape generator call at the sizes a shape node asks for: the
// point count of a high-resolution node (ceil(32 x perimeter estimate),
// 32..4096), the solids at their fixed counts, and spectrum bars at a
// typical bar count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/graph/ops/shape/shape.hpp"
#include "engine/graph/ops/shape/spectrum_bars.hpp"

namespace {

using namespace quorvexia::engine;
using clip::ShapeKind;

std::uint64_t high_count(const clip::ShapeSettings& s) {
  const float v = std::ceil(s.perimeter_estimate() * 32.0f);
  return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(v), 32, 4096);
}

void BM_GenerateShape(benchmark::State& state) {
  clip::ShapeSettings s;
  s.kind = static_cast<ShapeKind>(state.range(0));
  const bool solid = s.kind >= ShapeKind::Cube && s.kind <= ShapeKind::Cylinder;
  const std::uint64_t n = solid ? s.minimal_geometry_count() : high_count(s);
  std::size_t points = 0;
  for (auto _ : state) {
    auto strokes = graph::generate_shape(s, n);
    benchmark::DoNotOptimize(strokes.data());
    points = 0;
    for (const auto& st : strokes) points += st.points.size();
  }
  state.SetLabel(std::string(clip::name(s.kind)) + ", N=" + std::to_string(n) + ", " +
                 std::to_string(points) + " points");
}
BENCHMARK(BM_GenerateShape)->DenseRange(0, 16);

// A circle whose radius is modulated per point.
void BM_CircleModulated(benchmark::State& state) {
  clip::ShapeSettings s;
  const std::uint64_t n = high_count(s);
  std::vector<float> radii(n);
  for (std::size_t i = 0; i < n; ++i) radii[i] = 0.4f + 0.1f * std::sin(static_cast<float>(i) * 0.3f);
  graph::ShapePerPointModulation m;
  m.scale_x = graph::RcVec(radii);
  m.scale_y = graph::RcVec(radii);
  for (auto _ : state) {
    auto strokes = graph::generate_shape(s, n, m);
    benchmark::DoNotOptimize(strokes.data());
  }
}
BENCHMARK(BM_CircleModulated);

// Spectrum bars from 32 audio levels: straight, ring, mirrored ring.
void BM_SpectrumBars(benchmark::State& state) {
  std::vector<float> levels(32);
  for (std::size_t i = 0; i < levels.size(); ++i)
    levels[i] = 0.5f + 0.45f * std::sin(static_cast<float>(i) * 0.7f);
  graph::SpectrumBarsParams p;
  p.circular = state.range(0) != 0;
  p.mirror = state.range(0) == 2;
  for (auto _ : state) {
    auto strokes = graph::generate_spectrum_bars(levels, p, clip::ResolutionSetting::High);
    benchmark::DoNotOptimize(strokes.data());
  }
}
BENCHMARK(BM_SpectrumBars)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
