// The main preview canvas painted by the GUI's painter in harness frames:
// checkerboard, graticule and a geometry of 1,000 or 16,384 points (curves
// with a few blanks) on a 512-point square; allocations per steady frame
// (the goal is none beyond the draw lists' growth). And the light-to-screen
// colour mapping over 100,000 colours.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <vector>

#include "app/ui/preview/main_preview.hpp"
#include "app/ui/preview/overlay.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "engine/geometry/preview.hpp"
#include "testing/alloc_counter.hpp"

namespace preview_canvas_bench {

namespace tk = quorvexia::app::ui::toolkit;
namespace preview = quorvexia::app::ui::preview;
namespace geometry = quorvexia::engine::geometry;
using quorvexia::engine::vectorizer::Point;

constexpr float kSide = 512.0f;

geometry::PrebuiltGeometry curve_geometry(int count) {
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    const bool blank = i % 97 == 0;
    points.push_back(Point{1, static_cast<std::uint8_t>(i % 255), 180, 90, 0.9f * std::sin(3 * t),
                           0.9f * std::cos(5 * t), static_cast<std::uint8_t>(blank ? 1 : 0)});
  }
  geometry::GeometryBuffers buffers;
  geometry::build_geometry_into({points, kSide, kSide, 2.0f, false, false}, buffers);
  return geometry::PrebuiltGeometry::take(buffers);
}

void BM_PreviewCanvasCpu(benchmark::State& state) {
  tk::UiHarness h({.display_size = {kSide, kSide}, .record = false});
  // As the GL renderer: draw lists take meshes beyond 16-bit indices.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  ImGui::SetCurrentContext(previous);

  preview::MainPreview in;
  in.geometry = curve_geometry(static_cast<int>(state.range(0)));
  in.show_checkered = true;
  in.show_oscilloscope_grid = true;
  const auto frame = [&](tk::Ui& ui) {
    tk::Lay lay = tk::Lay::column({{0, 0}, {kSide, kSide}}, 0.0f);
    benchmark::DoNotOptimize(in.show(ui, lay));
  };
  for (int i = 0; i < 10; ++i) h.step(frame);
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) h.step(frame);
  state.counters["allocs_per_frame"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                       static_cast<double>(state.iterations());
  state.counters["vertices"] = static_cast<double>(in.geometry->vertices->size());
}
BENCHMARK(BM_PreviewCanvasCpu)->Arg(1000)->Arg(16384)->ArgName("points")->Unit(benchmark::kMicrosecond);

void BM_ColorToLight(benchmark::State& state) {
  std::vector<geometry::StrokeVertex> colors(100000);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const float t = static_cast<float>(i) * 0.001f;
    colors[i] = {{0, 0}, {1.5f * std::fabs(std::sin(t)), std::fabs(std::cos(t)), 0.3f, 0.8f}};
  }
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (const auto& c : colors) sum += preview::color_to_light(c.color).a;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(colors.size()));
}
BENCHMARK(BM_ColorToLight)->Unit(benchmark::kMicrosecond);

}  // namespace preview_canvas_bench
