// The preview worker seen from the GUI thread: the round trip from submit to
// the poll that sees the output (4 output groups and the main preview, 1,000
// points each), and the GUI thread's own share per frame (assembling an
// input from reference counts, submitting and one poll that finds nothing).

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

#include "app/ui/preview_worker.hpp"

namespace {

using namespace quorvexia;
using namespace quorvexia::app::ui;

engine::vectorizer::PointFrame frame(int count, float phase) {
  std::vector<engine::vectorizer::Point> points;
  for (int i = 0; i < count; ++i) {
    const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    points.push_back({1, 200, 120, 40, 0.8f * std::sin(2 * t + phase), 0.8f * std::cos(3 * t), 0});
  }
  return engine::vectorizer::PointFrame(std::make_shared<const std::vector<engine::vectorizer::Point>>(points));
}

struct Published {
  std::shared_ptr<const GroupFrames> frames;
  std::shared_ptr<const GroupOpacity> opacity;
  engine::vectorizer::PointFrame main;
};

Published published() {
  GroupFrames frames;
  GroupOpacity opacity;
  for (std::uint32_t g = 1; g <= 4; ++g) {
    frames.emplace(g, frame(1000, static_cast<float>(g)));
    opacity.emplace(g, g == 4 ? 0.5f : 1.0f);
  }
  return {std::make_shared<const GroupFrames>(std::move(frames)),
          std::make_shared<const GroupOpacity>(std::move(opacity)), frame(1000, 0)};
}

PreviewInput input_from(const Published& p) {
  PreviewInput input;
  input.main_preview = MainPreviewRequest{p.main, 512, 512, 2, true, true};
  input.group_frames = p.frames;
  input.group_opacity = p.opacity;
  input.group_preview_size = 80;
  return input;
}

void BM_PreviewWorkerRoundTrip(benchmark::State& state) {
  const Published p = published();
  PreviewWorker worker;
  for (auto _ : state) {
    worker.submit(input_from(p));
    const PreviewOutput* before = worker.latest() ? &*worker.latest() : nullptr;
    const void* seen = before ? before->main_preview->vertices.get() : nullptr;
    for (;;) {
      worker.poll();
      if (worker.latest() && worker.latest()->main_preview->vertices.get() != seen) break;
      std::this_thread::yield();
    }
  }
}
BENCHMARK(BM_PreviewWorkerRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PreviewGuiShare(benchmark::State& state) {
  const Published p = published();
  PreviewWorker worker;
  for (auto _ : state) {
    worker.poll();
    worker.submit(input_from(p));
  }
}
BENCHMARK(BM_PreviewGuiShare)->Unit(benchmark::kMicrosecond);

}  // namespace
