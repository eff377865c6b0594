// A mask layer cutting a 2,000-point frame (20 rings of 100 points spread
// over the frame): a hard circle, a feathered circle and a turned rounded
// rectangle, each with the composition's reused scratch, with heap
// allocations per cut. The frame is copied back into reused storage before
// every cut; BM_MaskFrameCopyOnly measures that copy alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "engine/clip_handler/mask.hpp"
#include "testing/alloc_counter.hpp"

namespace mask_bench {

using namespace quorvexia::engine;
namespace qc = quorvexia::engine::clip;
namespace qh = quorvexia::engine::clip_handler;

FrameGraph ring_frame() {
  FrameGraph frame;
  for (std::size_t s = 0; s < 20; ++s) {
    Stroke stroke;
    const float cx = -0.8f + 1.6f * static_cast<float>(s % 5) / 4.0f;
    const float cy = -0.8f + 1.6f * static_cast<float>(s / 5) / 3.0f;
    for (std::size_t i = 0; i < 100; ++i) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 99.0f;
      stroke.points.push_back(PathPoint{cx + 0.3f * std::cos(a), cy + 0.3f * std::sin(a), 0.0f, 255,
                                        static_cast<std::uint8_t>(i * 2), 40});
    }
    stroke.points.back() = stroke.points.front();
    frame.push_back(FrameSegment{std::move(stroke)});
  }
  return frame;
}

qh::MaskEntry mask_of(int kind) {
  switch (kind) {
    case 0:
      return {qc::MaskShape{qc::MaskCircle{0.1f, 0.0f, 0.6f}}, 0.0f, 1.0f, qc::MaskMode::KeepInside};
    case 1:
      return {qc::MaskShape{qc::MaskCircle{0.1f, 0.0f, 0.6f}}, 0.05f, 0.8f, qc::MaskMode::KeepInside};
    default:
      return {qc::MaskShape{qc::MaskRect{0.0f, 0.1f, 0.55f, 0.4f, 0.3f, 0.1f}}, 0.0f, 1.0f,
              qc::MaskMode::KeepOutside};
  }
}

void BM_MaskCut2000Points(benchmark::State& state) {
  const FrameGraph input = ring_frame();
  const qh::MaskEntry mask = mask_of(static_cast<int>(state.range(0)));
  qh::MaskScratch scratch;
  FrameGraph frame = input;
  qh::apply_mask(frame, mask, scratch);  // warm the scratch up
  std::size_t allocations = 0;
  std::size_t out_points = 0;
  for (auto _ : state) {
    frame = input;
    const std::size_t before = quorvexia::heap::thread_allocations();
    qh::apply_mask(frame, mask, scratch);
    allocations += quorvexia::heap::thread_allocations() - before;
    benchmark::DoNotOptimize(frame.data());
  }
  for (const auto& s : frame) out_points += std::get<Stroke>(s.value).points.size();
  state.counters["allocs_per_cut"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["points_out"] = static_cast<double>(out_points);
}
BENCHMARK(BM_MaskCut2000Points)->ArgName("hard_circle0_feather1_rect2")->DenseRange(0, 2);

void BM_MaskFrameCopyOnly(benchmark::State& state) {
  const FrameGraph input = ring_frame();
  FrameGraph frame = input;
  for (auto _ : state) {
    frame = input;
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_MaskFrameCopyOnly);

}  // namespace mask_bench
