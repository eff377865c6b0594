#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "engine/clip/draw_fit.hpp"
#include "engine/vectorizer/worker.hpp"

namespace vectorizer_worker_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::vectorizer;

Picture tiny(std::uint32_t marker) {
  return Picture{std::make_shared<const std::vector<std::uint8_t>>(4, 0), marker, 1, PixelFormat::Rgba};
}

// A processor that waits for the test's go-ahead and reports the picture's
// width as the x of its one stroke.
struct Gate {
  std::atomic<int> started{0};
  std::atomic<bool> open{false};
  FrameProcessor processor() {
    return [this](const Picture& p, const VectorizationParams&, std::uint64_t, ProcessorState&) {
      started.fetch_add(1);
      while (!open.load()) {
        std::this_thread::yield();
      }
      return PathFrame{Stroke{{PathPoint{static_cast<float>(p.width), 0, 0, 1, 1, 1}}, false, false}};
    };
  }
  void wait_started(int n) const {
    while (started.load() < n) {
      std::this_thread::yield();
    }
  }
};

std::optional<PathFrame> receive_soon(VectorizerWorker& w) {
  for (int i = 0; i < 2000; ++i) {
    if (auto r = w.try_receive()) {
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

TEST(VectorizerWorker, BusyWorkerDropsTheNewestPictureAndCountsStalls) {
  Gate gate;
  VectorizerWorker worker(VectorizationParams{}, 100, gate.processor());
  worker.submit_frame(tiny(1));
  gate.wait_started(1);
  worker.submit_frame(tiny(2));  // waits in the slot
  worker.submit_frame(tiny(3));  // dropped after the retries
  EXPECT_EQ(worker.stall_drops(), 1u);
  EXPECT_EQ(
      stall_message(1, 640, 360, 100, 12345),
      "vectorizer: worker stalled, dropped frame (1 stall-drops total); input 640x360, target_points=100, "
      "last frame processed in 12.3ms (set QUORVEXIA_LOG=quorvexia_engine::vectorizer::worker=debug for "
      "per-stage timings)");
  EXPECT_TRUE(stall_is_logged(0));
  EXPECT_FALSE(stall_is_logged(1));
  EXPECT_FALSE(stall_is_logged(59));
  EXPECT_TRUE(stall_is_logged(60));
  gate.open = true;
  // Results 1 and 2 arrive; only the newest is returned once both are in.
  gate.wait_started(2);
  std::optional<PathFrame> last;
  for (int i = 0; i < 2000 && (!last || (*last)[0].points[0].x != 2.0f); ++i) {
    if (auto r = worker.try_receive()) {
      last = std::move(r);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ((*last)[0].points[0].x, 2.0f);
}

TEST(VectorizerWorker, SettingsChangesMakeWaitingWorkStale) {
  Gate gate;
  VectorizerWorker worker(VectorizationParams{}, 100, gate.processor());
  EXPECT_EQ(worker.try_receive(), std::nullopt);
  worker.set_target_points(50);  // before the thread: only the field changes
  EXPECT_FALSE(worker.running());
  worker.submit_frame(tiny(1));
  gate.wait_started(1);
  worker.submit_frame(tiny(2));  // waits with the current generation
  VectorizationParams p;
  p.threshold = 10;
  worker.set_params(p);  // the waiting job and the running one become stale
  gate.open = true;
  std::optional<PathFrame> r;
  for (int i = 0; i < 2000 && !r; ++i) {
    worker.submit_frame(tiny(3));
    r = receive_soon(worker);
  }
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)[0].points[0].x, 3.0f);  // neither picture 1 nor 2 came through
  worker.invalidate();
  EXPECT_EQ(worker.try_receive(), std::nullopt);
}

TEST(VectorizerWorker, ThreeWaitingResultsGiveTheNewest) {
  std::atomic<int> done{0};
  VectorizerWorker worker(VectorizationParams{}, 100,
                          [&](const Picture& p, const VectorizationParams&, std::uint64_t, ProcessorState&) {
                            done.fetch_add(1);
                            return PathFrame{Stroke{{PathPoint{static_cast<float>(p.width), 0, 0, 1, 1, 1}}}};
                          });
  for (std::uint32_t i = 1; i <= 3; ++i) {
    worker.submit_frame(tiny(i));
    while (done.load() < static_cast<int>(i)) {
      std::this_thread::yield();
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto r = worker.try_receive();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)[0].points[0].x, 3.0f);
  EXPECT_EQ(worker.try_receive(), std::nullopt);
}

TEST(DrawFit, TwoPointsAndClosedOutlines) {
  const std::vector<clip::Point2> two = {{0, 0}, {3, 0}};
  const auto anchors = clip::fit_cubic_beziers(two, 0.01f);
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors[0].out_handle, (clip::Point2{1, 0}));
  EXPECT_EQ(anchors[1].in_handle, (clip::Point2{2, 0}));
  EXPECT_EQ(anchors[0].in_handle, anchors[0].point);
  EXPECT_EQ(anchors[1].out_handle, anchors[1].point);
  const std::vector<clip::Point2> same = {{1, 1}, {1, 1}};
  ASSERT_EQ(clip::fit_cubic_beziers(same, 0.01f).size(), 1u);

  std::vector<clip::Point2> circle;
  for (int i = 0; i <= 32; ++i) {
    const float a = static_cast<float>(i % 32) * 6.2831853f / 32.0f;
    circle.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
  }
  const auto closed = clip::fit_cubic_beziers_closed(circle, 0.005f);
  ASSERT_GE(closed.size(), 3u);
  EXPECT_EQ(closed.front().point, circle.front());
  EXPECT_EQ(closed.back().point, circle.front());
}

std::vector<Point> run_of(std::initializer_list<std::pair<float, float>> xy) {
  std::vector<Point> pts;
  for (auto [x, y] : xy) {
    pts.push_back(Point::at(x, y));
  }
  return pts;
}

TEST(DrawFit, BakingClosesNearRunsAndCoarsensToTheBudget) {
  const auto near = clip::bake_points_to_objects(run_of({{0, 0}, {0.5f, 0.3f}, {0.0019f, 0}}), 0, 0.005f);
  ASSERT_EQ(near.objects.size(), 1u);
  EXPECT_TRUE(near.objects[0].closed);
  const auto far = clip::bake_points_to_objects(run_of({{0, 0}, {0.5f, 0.3f}, {0.002f, 0}}), 0, 0.005f);
  EXPECT_FALSE(far.objects[0].closed);

  // Blank points split runs without empty objects or id gaps.
  auto pts = run_of({{0, 0}, {0, 0}, {0.2f, 0}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0.6f, 0.5f}, {0, 0}});
  pts[0].blank = pts[1].blank = pts[3].blank = pts[4].blank = pts[7].blank = 1;
  const auto split = clip::bake_points_to_objects(pts, 0, 0.005f);
  ASSERT_EQ(split.objects.size(), 2u);
  EXPECT_EQ(split.objects[1].id, 2u);

  // A zig-zag that no tolerance up to 64 × 0.005 fits in 2 anchors.
  std::vector<Point> zig;
  for (int i = 0; i < 40; ++i) {
    zig.push_back(Point::at(i * 0.05f - 1.0f, (i % 2) * 0.8f));
  }
  const auto baked = clip::bake_points_to_objects(zig, 2, 0.005f);
  EXPECT_TRUE(baked.coarsened);
  EXPECT_GT(baked.anchor_count, 2u);
  const auto unlimited = clip::bake_points_to_objects(zig, 0, 0.005f);
  EXPECT_FALSE(unlimited.coarsened);
}

}  // namespace vectorizer_worker_test
