// Cost of a drawing per show tick: 50 curved objects shared out of 2,000
// points, rendered fresh (the drawing or its budget changed) and served from
// the cache (nothing changed).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/clip_handler/draw.hpp"

namespace {

using namespace quorvexia::engine;
using namespace quorvexia::engine::clip_handler;

std::vector<clip::DrawObject> fifty_objects() {
  std::vector<clip::DrawObject> objects;
  for (int i = 0; i < 50; ++i) {
    clip::DrawObject o;
    o.id = static_cast<std::uint64_t>(i + 1);
    o.closed = i % 2 == 0;
    o.color = {static_cast<std::uint8_t>(50 + 4 * i), 200, static_cast<std::uint8_t>(255 - 4 * i)};
    const float cx = -0.9f + 0.36f * static_cast<float>(i % 6);
    const float cy = -0.9f + 0.22f * static_cast<float>(i / 6);
    for (int k = 0; k < 6; ++k) {
      const float a = static_cast<float>(k) * 1.0471976f;
      const clip::Point2 p{cx + 0.1f * std::cos(a), cy + 0.08f * std::sin(a)};
      const clip::Point2 t{-0.03f * std::sin(a), 0.03f * std::cos(a)};
      o.anchors.push_back(clip::Anchor{p, {p[0] - t[0], p[1] - t[1]}, {p[0] + t[0], p[1] + t[1]}});
    }
    objects.push_back(std::move(o));
  }
  return objects;
}

void BM_DrawingFresh(benchmark::State& state) {
  const auto doc = clip::DrawDocument::make(fifty_objects());
  DrawNodeCaches caches;
  std::uint32_t budget = 2000;
  for (auto _ : state) {
    DrawNodeCacheEntry& entry = caches.entry(1, doc, doc.objects());
    // Alternating the budget by one point defeats the cache every tick.
    budget = budget == 2000 ? 1999 : 2000;
    benchmark::DoNotOptimize(
        render_drawing(entry, doc.objects(), DrawRenderRequest{budget, 0, 0.1f, nullptr, 0}));
  }
}
BENCHMARK(BM_DrawingFresh)->Unit(benchmark::kMicrosecond);

void BM_DrawingCached(benchmark::State& state) {
  const auto doc = clip::DrawDocument::make(fifty_objects());
  DrawNodeCaches caches;
  for (auto _ : state) {
    DrawNodeCacheEntry& entry = caches.entry(1, doc, doc.objects());
    benchmark::DoNotOptimize(
        render_drawing(entry, doc.objects(), DrawRenderRequest{2000, 0, 0.1f, nullptr, 0}));
  }
}
BENCHMARK(BM_DrawingCached);

}  // namespace
