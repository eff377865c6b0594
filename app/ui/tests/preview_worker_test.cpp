// The preview worker: what one build holds, and the thread's coalescing,
// failure recovery and shut-down, observed through a fake beam builder
// that counts its calls and can hold a build open.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "app/ui/preview_input.hpp"
#include "app/ui/preview_worker.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/memory/memory.hpp"
#include "runtime/pipeline/state/state.hpp"
#include "runtime/tests/support/log_capture.hpp"

namespace quorvexia::app::ui {
namespace {

using engine::vectorizer::Point;
using engine::vectorizer::PointFrame;

constexpr auto kPatience = std::chrono::seconds(60);

struct BeamProbe {
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  int resets = 0;
  int throw_on_call = 0;  // the call (1-based) that throws
  bool hold = false;      // builds wait while set
  bool destroyed = false;

  template <class Pred>
  bool wait(Pred pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kPatience, pred);
  }
  void update(const std::function<void(BeamProbe&)>& f) {
    {
      std::lock_guard lock(mutex);
      f(*this);
    }
    changed.notify_all();
  }
};

class FakeBeam final : public BeamGeometryBuilder {
 public:
  explicit FakeBeam(std::shared_ptr<BeamProbe> probe) : probe_(std::move(probe)) {}
  ~FakeBeam() override {
    probe_->update([](BeamProbe& p) { p.destroyed = true; });
  }
  PrebuiltBeamGeometry build(const BeamViewInput&, const BeamViewState&) override {
    std::unique_lock lock(probe_->mutex);
    const int call = ++probe_->calls;
    probe_->changed.notify_all();
    if (call == probe_->throw_on_call) throw std::runtime_error("beam builder failed");
    probe_->changed.wait(lock, [&] { return !probe_->hold; });
    return {};
  }
  void reset() override {
    probe_->update([](BeamProbe& p) { ++p.resets; });
  }

 private:
  std::shared_ptr<BeamProbe> probe_;
};

PointFrame frame_of(std::vector<Point> points) {
  return PointFrame(std::make_shared<const std::vector<Point>>(std::move(points)));
}
// A line and an isolated dot, in (200, 100, 50).
PointFrame line_and_dot() {
  return frame_of({Point{1, 200, 100, 50, -0.5f, 0, 0}, Point{1, 200, 100, 50, 0.5f, 0, 0},
                   Point{0, 0, 0, 0, 0, 0, 1}, Point{1, 200, 100, 50, 0, 0.5f, 0}});
}

// An input whose group 1 preview is one dot: its radius tells the side.
PreviewInput tagged(float group_side) {
  PreviewInput input;
  input.beam_view = BeamViewInput{};
  input.group_frames = std::make_shared<const GroupFrames>(GroupFrames{{1, frame_of({Point{1, 255, 255, 255, 0, 0, 0}})}});
  input.group_preview_size = group_side;
  return input;
}
float side_of(const PreviewOutput& out) { return std::round(1.0f / (*out.group_previews.at(1).dots)[0].radius[0]); }

// Polls until the newest output satisfies `pred` (each poll never waits).
template <class Pred>
bool poll_until(PreviewWorker& worker, Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    worker.poll();
    if (worker.latest() && pred(*worker.latest())) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(PreviewBuild, GroupsWindowsAndTheMainPreview) {
  const PointFrame frame = line_and_dot();
  PreviewInput input;
  input.group_frames = std::make_shared<const GroupFrames>(
      GroupFrames{{1, frame}, {2, PointFrame()}, {3, frame}, {4, frame}, {5, frame}, {6, frame}});
  input.group_opacity =
      std::make_shared<const GroupOpacity>(GroupOpacity{{1, 0.5f}, {2, 0.5f}, {3, 1.0f}, {4, 1.2f}, {6, 0.0f}});
  input.window_sizes = {{1, 40.0f}, {2, 40.0f}, {9, 40.0f}};
  input.main_preview = MainPreviewRequest{frame, 300, 300, 3, false, false};
  input.group_preview_size = 64;

  engine::geometry::GeometryBuffers scratch;
  NoBeamGeometry beam;
  const PreviewOutput out = build_preview_output(input, scratch, beam);

  struct Case {
    std::uint32_t group;
    float factor;  // 5 has no opacity entry
  };
  const Case cases[] = {{1, 0.5f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}, {6, 0.0f}};
  EXPECT_EQ(out.group_previews.size(), std::size(cases));
  EXPECT_FALSE(out.group_previews.contains(2)) << "a frame without points";
  for (const Case& c : cases) {
    const auto& g = out.group_previews.at(c.group);
    ASSERT_FALSE(g.vertices->empty()) << c.group;
    ASSERT_EQ(g.dots->size(), 1u) << c.group;
    EXPECT_FLOAT_EQ((*g.dots)[0].radius[0], 1.0f / 64);
    auto check = [&](const float* color) {
      EXPECT_NEAR(color[0], 200.0f / 255 * c.factor, 1e-6f) << c.group;
      EXPECT_NEAR(color[1], 100.0f / 255 * c.factor, 1e-6f) << c.group;
      EXPECT_NEAR(color[2], 50.0f / 255 * c.factor, 1e-6f) << c.group;
      EXPECT_FLOAT_EQ(color[3], 1.0f) << c.group;
    };
    for (const auto& v : *g.vertices) check(v.color);
    check((*g.dots)[0].color);
  }

  // Windows: only the open window whose group has points; dimmed like its card.
  ASSERT_EQ(out.window_previews.size(), 1u);
  const auto& window = out.window_previews.at(1);
  EXPECT_FLOAT_EQ((*window.dots)[0].radius[0], 1.0f / 40);
  EXPECT_NEAR((*window.dots)[0].color[0], 100.0f / 255, 1e-6f);

  // The main preview at its own size and width, never dimmed.
  ASSERT_TRUE(out.main_preview);
  EXPECT_FLOAT_EQ((*out.main_preview->dots)[0].radius[0], 1.5f / 300);
  for (const auto& v : *out.main_preview->vertices) EXPECT_FLOAT_EQ(v.color[0], 200.0f / 255);
  EXPECT_FALSE(out.beam);
}

TEST(PreviewBuild, TheBeamBuilderRunsOnlyForAVisibleBeamView) {
  auto probe = std::make_shared<BeamProbe>();
  FakeBeam beam(probe);
  engine::geometry::GeometryBuffers scratch;
  PreviewInput input;
  input.main_preview = MainPreviewRequest{PointFrame(), 256, 256, 2, false, false};
  const PreviewOutput without = build_preview_output(input, scratch, beam);
  EXPECT_FALSE(without.beam);
  EXPECT_FALSE(without.main_preview) << "a main frame without points";
  EXPECT_EQ(probe->calls, 0);
  input.beam_view = BeamViewInput{};
  EXPECT_TRUE(build_preview_output(input, scratch, beam).beam);
  EXPECT_EQ(probe->calls, 1);
}

TEST(PreviewWorkerThread, TenInputsDuringABuildGiveOneMoreOutputFromTheTenth) {
  auto probe = std::make_shared<BeamProbe>();
  probe->hold = true;
  PreviewWorker worker(std::make_unique<FakeBeam>(probe));
  EXPECT_FALSE(worker.latest());
  worker.submit(tagged(10));
  ASSERT_TRUE(probe->wait([&] { return probe->calls == 1; }));
  for (int i = 1; i <= 10; ++i) worker.submit(tagged(10.0f + i));
  probe->update([](BeamProbe& p) { p.hold = false; });

  ASSERT_TRUE(poll_until(worker, [](const PreviewOutput& out) { return side_of(out) == 20.0f; }));
  EXPECT_EQ(probe->calls, 2);
  worker.submit(tagged(50));
  ASSERT_TRUE(poll_until(worker, [](const PreviewOutput& out) { return side_of(out) == 50.0f; }));
  EXPECT_EQ(probe->calls, 3);
}

TEST(PreviewWorkerThread, PollKeepsOnlyTheNewestOutput) {
  auto probe = std::make_shared<BeamProbe>();
  PreviewWorker worker(std::make_unique<FakeBeam>(probe));
  for (int i = 1; i <= 3; ++i) {
    worker.submit(tagged(10.0f * i));
    ASSERT_TRUE(probe->wait([&] { return probe->calls == i; }));
  }
  // The fourth build is held: the first three outputs are all waiting.
  probe->update([](BeamProbe& p) { p.hold = true; });
  worker.submit(tagged(40));
  ASSERT_TRUE(probe->wait([&] { return probe->calls == 4; }));
  worker.poll();
  ASSERT_TRUE(worker.latest());
  EXPECT_EQ(side_of(*worker.latest()), 30.0f);
  probe->update([](BeamProbe& p) { p.hold = false; });
  ASSERT_TRUE(poll_until(worker, [](const PreviewOutput& out) { return side_of(out) == 40.0f; }));
}

TEST(PreviewWorkerThread, AFailedBuildIsLoggedOnceAndTheNextInputIsBuilt) {
  runtime::testing::LogCapture logs;
  auto probe = std::make_shared<BeamProbe>();
  probe->throw_on_call = 1;
  PreviewWorker worker(std::make_unique<FakeBeam>(probe));
  worker.submit(tagged(10));
  ASSERT_TRUE(probe->wait([&] { return probe->resets == 1; }));
  worker.poll();
  EXPECT_FALSE(worker.latest()) << "no output for the failed input";

  worker.submit(tagged(20));
  ASSERT_TRUE(poll_until(worker, [](const PreviewOutput& out) { return side_of(out) == 20.0f; }));
  const auto lines = logs.lines();
  int errors = 0;
  for (const auto& line : lines) {
    if (line.level != engine::log::Level::Error) continue;
    ++errors;
    EXPECT_EQ(line.logger, "quorvexia::preview_worker");
    EXPECT_EQ(line.message, "preview-worker panicked while building geometry; resetting and continuing");
    EXPECT_EQ(line.thread, "preview-worker");
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(probe->calls, 2);
}

TEST(PreviewWorkerThread, DroppingTheHandleEndsTheWaitingThreadWithoutOutput) {
  auto probe = std::make_shared<BeamProbe>();
  {
    PreviewWorker worker(std::make_unique<FakeBeam>(probe));
    worker.poll();
    EXPECT_FALSE(worker.latest());
  }
  // The builder belongs to the thread: it is destroyed when the thread ends.
  ASSERT_TRUE(probe->wait([&] { return probe->destroyed; }));
  EXPECT_EQ(probe->calls, 0);
}

TEST(PreviewSizes, WidgetMemoryOrTheDefaults) {
  toolkit::UiMemory memory;
  const PreviewSizes defaults = read_preview_sizes(memory);
  EXPECT_EQ(defaults.main_width, 256.0f);
  EXPECT_EQ(defaults.main_height, 256.0f);
  EXPECT_EQ(defaults.group_side, 80.0f);
  memory.insert(toolkit::Id::of("main_preview_square_size"), toolkit::Vec2{300, 280});
  memory.insert(toolkit::Id::of("output_group_preview_square_size"), 96.0f);
  const PreviewSizes stored = read_preview_sizes(memory);
  EXPECT_EQ(stored.main_width, 300.0f);
  EXPECT_EQ(stored.main_height, 280.0f);
  EXPECT_EQ(stored.group_side, 96.0f);
}

TEST(PreviewInputs, ClonedFromThePublishedStateByReference) {
  auto state = runtime::PipelineState::make_default();
  const PointFrame clip = line_and_dot();
  state.clip_frames = std::make_shared<const std::unordered_map<std::uint64_t, PointFrame>>(
      std::unordered_map<std::uint64_t, PointFrame>{{7, clip}});
  state.group_frames = std::make_shared<const GroupFrames>(GroupFrames{{1, clip}});
  state.group_opacity = std::make_shared<const GroupOpacity>(GroupOpacity{{1, 0.5f}});
  const PreviewSizes sizes{300, 200, 64};
  const PreviewInput input = make_preview_input(state, 7, sizes, MainPreviewSettings{3, true, true}, {{1, 120.0f}});
  ASSERT_TRUE(input.main_preview);
  EXPECT_EQ(input.main_preview->frame.shared(), clip.shared());
  EXPECT_EQ(input.main_preview->width, 300.0f);
  EXPECT_EQ(input.main_preview->height, 200.0f);
  EXPECT_EQ(input.main_preview->line_width, 3.0f);
  EXPECT_TRUE(input.main_preview->laser_limitations && input.main_preview->velocity_dimming);
  EXPECT_EQ(input.group_frames, state.group_frames);
  EXPECT_EQ(input.group_opacity, state.group_opacity);
  EXPECT_EQ(input.group_preview_size, 64.0f);
  EXPECT_EQ(input.window_sizes.at(1), 120.0f);
  EXPECT_FALSE(input.beam_view);
  EXPECT_FALSE(make_preview_input(state, 8, sizes, {}).main_preview) << "a clip without a frame";
  EXPECT_FALSE(make_preview_input(state, std::nullopt, sizes, {}).main_preview);
}

}  // namespace
}  // namespace quorvexia::app::ui
