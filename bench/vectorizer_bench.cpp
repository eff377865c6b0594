// Tracing speed of the vectorizer: one video frame of soft coloured discs
// that drift a little from frame to frame, at 640 × 360, 1280 × 720 and
// 1920 × 1080, with the average of each of the seven stages and the heap
// allocations per frame in the steady state.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/vectorizer/processor.hpp"
#include "testing/alloc_counter.hpp"

namespace {

using namespace quorvexia::engine;
using namespace quorvexia::engine::vectorizer;

// Twelve discs of different colours; `phase` moves them slightly.
Picture disc_picture(std::uint32_t w, std::uint32_t h, float phase) {
  auto px = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(w) * h * 4, 0);
  for (int d = 0; d < 12; ++d) {
    const float cx = w * (0.1f + 0.8f * ((d % 4) / 3.0f)) + 3.0f * std::sin(phase + d);
    const float cy = h * (0.2f + 0.6f * ((d / 4) / 2.0f)) + 3.0f * std::cos(phase + d);
    const float radius = h * (0.05f + 0.01f * (d % 3));
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(60 + 15 * d),
                                 static_cast<std::uint8_t>(255 - 18 * d),
                                 static_cast<std::uint8_t>(120 + 10 * (d % 5))};
    const int x0 = std::max(0, static_cast<int>(cx - radius - 2));
    const int x1 = std::min(static_cast<int>(w) - 1, static_cast<int>(cx + radius + 2));
    const int y0 = std::max(0, static_cast<int>(cy - radius - 2));
    const int y1 = std::min(static_cast<int>(h) - 1, static_cast<int>(cy + radius + 2));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float r = std::hypot(x - cx, y - cy);
        if (r <= radius) {
          std::uint8_t* p = px->data() + (static_cast<std::size_t>(y) * w + x) * 4;
          p[0] = rgb[0];
          p[1] = rgb[1];
          p[2] = rgb[2];
          p[3] = 255;
        }
      }
    }
  }
  return Picture{px, w, h, PixelFormat::Rgba};
}

void BM_ProcessFrameToPathFrame(benchmark::State& bench) {
  const auto w = static_cast<std::uint32_t>(bench.range(0));
  const auto h = static_cast<std::uint32_t>(bench.range(1));
  std::vector<Picture> frames;
  for (int i = 0; i < 8; ++i) {
    frames.push_back(disc_picture(w, h, 0.3f * static_cast<float>(i)));
  }
  VectorizationParams params;
  params.gamma = 1.2f;
  ProcessorState state;
  for (const Picture& f : frames) {  // warm the state's buffers and pools
    benchmark::DoNotOptimize(process_frame_to_path_frame(f, params, 2000, state));
  }
  StageTimings sums;
  std::size_t allocations = 0;
  std::size_t n = 0;
  for (auto _ : bench) {
    const std::size_t before = quorvexia::heap::thread_allocations();
    PathFrame strokes = process_frame_to_path_frame(frames[n % frames.size()], params, 2000, state);
    allocations += quorvexia::heap::thread_allocations() - before;
    benchmark::DoNotOptimize(strokes);
    const StageTimings& t = state.timings;
    sums.gray += t.gray;
    sums.tone += t.tone;
    sums.denoise += t.denoise;
    sums.contours += t.contours;
    sums.simplify_smooth += t.simplify_smooth;
    sums.order += t.order;
    sums.total += t.total;
    ++n;
  }
  const auto us = [n](std::chrono::nanoseconds d) { return static_cast<double>(d.count()) / 1000.0 / n; };
  bench.counters["gray_us"] = us(sums.gray);
  bench.counters["tone_us"] = us(sums.tone);
  bench.counters["denoise_us"] = us(sums.denoise);
  bench.counters["contours_us"] = us(sums.contours);
  bench.counters["shape_us"] = us(sums.simplify_smooth);
  bench.counters["order_us"] = us(sums.order);
  bench.counters["total_us"] = us(sums.total);
  bench.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(n);
}
BENCHMARK(BM_ProcessFrameToPathFrame)
    ->Args({640, 360})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
