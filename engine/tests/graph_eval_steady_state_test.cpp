// A whole mixed graph evaluated tick after tick: once the frames' shapes
// have settled, a tick allocates nothing, and reusing last tick's storage
// never changes a result or a frame someone still holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "bench/mixed_graph.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/tests/evaluator_test_access.hpp"
#include "engine/tests/graph_eval_test_util.hpp"
#include "engine/util/ring_channel.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_steady_state_test {

using quorvexia::engine::graph::test::GraphBuilder;

struct MixedGraph {
  CompiledGraph compiled;
  std::size_t node_count = 0;
  std::size_t first_frame_node = 0;  // every node from here on draws a frame
};

// Shapes of every family, a parametric curve with per-point colour, merges,
// a morphing switch, dotter, spectrum bars, trim, colorize, camera,
// duplicator, brightness and the output, driven by oscillators, a phasor,
// noise and random values.
MixedGraph mixed_graph() {
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{});
  const auto phasor = b.add(kinds::Phasor{});
  const auto noise = b.add(kinds::Noise{});
  const auto random = b.add(kinds::Random{});
  const auto color = b.add(kinds::Color{ColorSpace::Hsv});
  const auto circle = b.add(kinds::Circle{});
  const auto star = b.add(kinds::Star{});
  const auto wave = b.add(kinds::Wave{});
  const auto spiral = b.add(kinds::Spiral{});
  const auto sphere = b.add(kinds::Sphere{clip::ResolutionSetting::Low});
  const auto bars = b.add(kinds::SpectrumBars{});
  const auto curve = b.add(kinds::ParametricCurve{});
  const auto shapes = b.add(kinds::Merge{});
  const auto morph = b.add(kinds::FrameSwitch{BlendMode::Morph});
  const auto trim = b.add(kinds::TrimPath{});
  const auto colorize = b.add(kinds::Colorize{});
  const auto camera = b.add(kinds::CameraProjection{});
  const auto dup = b.add(kinds::Duplicator{});
  const auto dotter = b.add(kinds::Dotter{});
  const auto m1 = b.add(kinds::Merge{});
  const auto m2 = b.add(kinds::Merge{});
  const auto m3 = b.add(kinds::Merge{});
  const auto m4 = b.add(kinds::Merge{});
  const auto bright = b.add(kinds::Brightness{});
  const auto out = b.add(kinds::Output{});

  b.set(phasor, "speed_hz", 0.5f);
  b.wire(color, "channel_0", phasor, "out").wire(color, "channel_2", osc, "out");
  b.wire(bars, "level", noise, "out");
  b.wire(curve, "x", osc, "out").wire(curve, "y", osc, "quadrature").wire(curve, "color", color, "color");
  b.wire(shapes, "a", circle, "frame").wire(shapes, "b", star, "frame");
  b.wire(morph, "a", shapes, "frame").wire(morph, "b", wave, "frame").set(morph, "selector", 0.4f);
  b.wire(trim, "frame", morph, "frame").set(trim, "end", 0.9f);
  b.wire(colorize, "frame", trim, "frame").wire(colorize, "color", color, "color");
  b.wire(camera, "frame", colorize, "frame")
      .wire(camera, "pan", osc, "out")
      .wire(camera, "tilt", random, "out");
  b.wire(dup, "frame", camera, "frame").set(dup, "amount", 3.0f);
  b.wire(dotter, "frame", spiral, "frame")
      .wire(dotter, "phase", phasor, "out")
      .wire(dotter, "color", color, "color");
  b.wire(m1, "a", dup, "frame").wire(m1, "b", dotter, "frame");
  b.wire(m2, "a", m1, "frame").wire(m2, "b", bars, "frame");
  b.wire(m3, "a", m2, "frame").wire(m3, "b", curve, "frame");
  b.wire(m4, "a", m3, "frame").wire(m4, "b", sphere, "frame");
  b.wire(bright, "frame", m4, "frame").wire(bright, "brightness", osc, "out");
  b.wire(out, "frame", bright, "frame").wire(out, "rotation", phasor, "out");
  MixedGraph g;
  g.compiled = b.compile(out);
  g.node_count = b.nodes.size();
  g.first_frame_node = b.pos(circle);
  return g;
}

// Moves the sources on to a tick (a player keeps one record and updates it).
void advance(EvalSources& s, int tick) {
  s.time_seconds = tick / 60.0;
  s.beat_position = tick / 30.0;
}

EvalSources sources_at(int tick) {
  EvalSources s;
  advance(s, tick);
  return s;
}

TEST(GraphEvalSteadyState, ATickAllocatesNothingOnceTheFramesHaveSettled) {
  const MixedGraph g = mixed_graph();
  Evaluator ev;
  EvalSources sources;
  std::size_t points = 0;
  for (int tick = 0; tick < 240; ++tick) {
    advance(sources, tick);
    auto frame = ev.evaluate_frame_with_sources(g.compiled, sources);
    ASSERT_TRUE(frame.has_value());
    points = count_frame_points(**frame);
  }
  EXPECT_GT(points, 1000u);  // the graph really draws
  for (std::size_t node = g.first_frame_node; node < g.node_count; ++node) {
    const Frame* f = EvaluatorTestAccess::cached_frame(ev, node);
    ASSERT_NE(f, nullptr) << "node " << node;
    EXPECT_FALSE((*f)->empty()) << "node " << node;
  }

  const std::size_t before = quorvexia::heap::allocation_count();
  for (int tick = 240; tick < 360; ++tick) {
    advance(sources, tick);
    auto frame = ev.evaluate_frame_with_sources(g.compiled, sources);
    ASSERT_TRUE(frame.has_value());
  }
  EXPECT_EQ(quorvexia::heap::allocation_count() - before, 0u);
}

// A clip on four lasers: the clip's frame, then a pass per laser sharing
// what does not depend on the laser, every frame held until the next tick
// as a player holds them. The benchmark's graph: its frames keep their
// shapes, while the laser index and per-laser noise and random values
// change every laser's picture.
TEST(GraphEvalSteadyState, LaserPassesAllocateNothingOnceTheFramesHaveSettled) {
  const CompiledGraph g = CompiledGraph::resolve(bench::mixed_graph()).value();
  constexpr std::uint32_t kLasers = 4;
  Evaluator ev;
  EvalSources sources = bench::mixed_graph_sources(1);
  std::vector<Frame> held(kLasers + 1);
  const auto tick = [&](int t) {
    advance(sources, t);
    bench::for_laser(sources, 0);
    held[kLasers].reset();
    auto clip = ev.evaluate_frame_with_sources(g, sources);
    ASSERT_TRUE(clip.has_value());
    held[kLasers] = *clip;
    sources.laser_count = kLasers;
    for (std::uint32_t l = 0; l < kLasers; ++l) {
      bench::for_laser(sources, l);
      held[l].reset();
      auto frame = ev.evaluate_frame_for_laser(g, sources);
      ASSERT_TRUE(frame.has_value());
      held[l] = *frame;
    }
    sources.laser_count = 1;
  };
  for (int t = 0; t < 240; ++t) tick(t);
  EXPECT_NE(*held[0], *held[1]);  // the lasers differ

  const std::size_t before = quorvexia::heap::allocation_count();
  for (int t = 240; t < 360; ++t) tick(t);
  EXPECT_EQ(quorvexia::heap::allocation_count() - before, 0u);
}

TEST(GraphEvalSteadyState, ReusedStorageGivesTheSameFramesAndLeavesHeldFramesAlone) {
  const MixedGraph g = mixed_graph();
  Evaluator reusing, fresh;
  std::vector<Frame> kept_by_fresh;                // holding every frame keeps its storage from being reused
  std::vector<std::pair<Frame, FrameGraph>> held;  // frames of the reusing evaluator, with copies
  for (int tick = 0; tick < 90; ++tick) {
    auto a = reusing.evaluate_frame_with_sources(g.compiled, sources_at(tick));
    auto b = fresh.evaluate_frame_with_sources(g.compiled, sources_at(tick));
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value());
    ASSERT_EQ(**a, **b) << "tick " << tick;
    kept_by_fresh.push_back(*b);
    if (tick % 10 == 0) held.emplace_back(*a, **a);
  }
  for (const auto& [frame, copy] : held) EXPECT_EQ(*frame, copy);
  // The list-returning form hands out copies that stay valid too.
  auto list = reusing.evaluate_with_sources(g.compiled, sources_at(90));
  ASSERT_TRUE(list.has_value());
  auto next = reusing.evaluate_with_sources(g.compiled, sources_at(91));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*list, **fresh.evaluate_frame_with_sources(g.compiled, sources_at(90)));
}

// The player drops frames on its own thread while the evaluator ticks on
// another and writes each node's next frame into storage the player let go
// of. A frame is never changed while held, and (under ThreadSanitizer) the
// player's last reads are ordered before the evaluator's reuse.
TEST(GraphEvalSteadyState, FramesDroppedOnAnotherThreadAreReusedSafely) {
  const MixedGraph g = mixed_graph();
  const auto checksum = [](const FrameGraph& frame) {
    std::uint64_t sum = 0;
    for (const FrameSegment& seg : frame) {
      if (const auto* stroke = std::get_if<Stroke>(&seg.value))
        for (const PathPoint& p : stroke->points)
          sum = sum * 31 + static_cast<std::uint64_t>(std::abs(p.x) * 1000.0f) + p.r;
    }
    return sum;
  };
  auto [tx, rx] = make_ring_channel<std::pair<Frame, std::uint64_t>>(2);
  std::uint64_t changed = 0;
  std::thread player([&changed, &checksum, rx = std::move(rx)]() mutable {
    for (;;) {
      auto got = rx.try_receive();
      if (!got) {
        if (got.error() == RecvError::Disconnected) return;
        std::this_thread::yield();
        continue;
      }
      if (checksum(*got->first) != got->second) ++changed;
    }  // the frame is dropped here, on this thread
  });
  Evaluator ev;
  for (int tick = 0; tick < 400; ++tick) {
    auto frame = ev.evaluate_frame_with_sources(g.compiled, sources_at(tick));
    ASSERT_TRUE(frame.has_value());
    std::pair<Frame, std::uint64_t> item{*frame, checksum(**frame)};
    frame->reset();
    for (;;) {
      auto sent = tx.try_send(std::move(item));
      if (sent.has_value()) break;
      item = std::move(sent.error().value);
      std::this_thread::yield();
    }
  }
  { auto done = std::move(tx); }
  player.join();
  EXPECT_EQ(changed, 0u);
}

}  // namespace graph_eval_steady_state_test
}  // namespace quorvexia::engine::graph
