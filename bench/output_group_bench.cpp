// Output groups per show tick: advancing fades and transitions, resolving
// the clip of every laser and each group's opacity, for 8 groups of 8 lasers
// where every laser belongs to two groups; and a group's chain of three
// effects fanned out over its 8 lasers.
#include <benchmark/benchmark.h>

#include "engine/graph/node_kind.hpp"
#include "runtime/output_group/manager.hpp"

namespace {

namespace og = quorvexia::runtime::output_group;

og::OutputGroupManager eight_groups_of_eight() {
  std::vector<og::OutputGroup> groups;
  std::vector<std::uint32_t> lasers;
  for (std::uint32_t laser = 0; laser < 32; ++laser) lasers.push_back(laser);
  for (std::uint32_t id = 1; id <= 8; ++id) {
    og::OutputGroup group;
    group.id = id;
    group.name = "Output";
    for (std::uint32_t k = 0; k < 8; ++k) group.laser_ids.push_back(((id - 1) * 4 + k) % 32);
    groups.push_back(group);
  }
  return og::OutputGroupManager::from_groups(groups, lasers);
}

void BM_OutputGroupTick(benchmark::State& state) {
  auto manager = eight_groups_of_eight();
  std::uint64_t clip = 1;
  for (auto _ : state) {
    // Every 50 ticks each group changes clip: half with a fade, half with a
    // transition, so fades and transitions are always running.
    if (clip % 50 == 1) {
      for (std::uint32_t id = 1; id <= 8; ++id) {
        if (id % 2) {
          manager.set_group_clip_with_fade_source(id, clip + id, 20, 20, og::FadeSource::Cue);
        } else if (!manager.start_clip_transition(id, clip + id, 40, quorvexia::engine::BlendMode::Fade,
                                                  og::FadeSource::Cue)) {
          manager.set_group_clip_with_fade_source(id, clip + id, 0, 0, og::FadeSource::Direct);
        }
      }
    }
    ++clip;
    manager.tick_tweens_internal(std::nullopt);
    auto feeds = manager.effective_clip_assignments_with_groups();
    float opacity = 0.0f;
    for (std::uint32_t id = 1; id <= 8; ++id) {
      opacity += manager.group_effective_opacity(id);
      benchmark::DoNotOptimize(manager.group_transition(id));
    }
    benchmark::DoNotOptimize(feeds);
    benchmark::DoNotOptimize(opacity);
  }
}
BENCHMARK(BM_OutputGroupTick);

namespace graph = quorvexia::engine::graph;

graph::NodeSpec bench_spec(graph::NodeKind kind, std::uint64_t id) {
  return graph::NodeSpec::defaults_for(std::move(kind), id, {0.0f, 0.0f});
}

// FxInput (0) -> Colorize (1) -> Output (2); with `per_laser` the laser's
// place (3) drives the mix, so the chain runs once per laser.
og::EffectInstance tint(std::string id, graph::ColorTriple color, bool per_laser) {
  graph::NodeList nodes;
  nodes.push_back(bench_spec(graph::kinds::FxInput{}, 0));
  graph::NodeSpec colorize = bench_spec(graph::kinds::Colorize{color}, 1);
  colorize.inputs["frame"].connection = graph::Connection{0, "frame"};
  if (per_laser) colorize.inputs["mix"].connection = graph::Connection{3, "normalized"};
  nodes.push_back(std::move(colorize));
  graph::NodeSpec output = bench_spec(graph::kinds::Output{}, 2);
  output.inputs["frame"].connection = graph::Connection{1, "frame"};
  nodes.push_back(std::move(output));
  if (per_laser) nodes.push_back(bench_spec(graph::kinds::LaserIndex{}, 3));
  og::EffectInstance e;
  e.id = std::move(id);
  e.name = e.id;
  e.set_graph(graph::NodeGraph(std::move(nodes), 2));
  return e;
}

graph::Frame frame_of_500_points() {
  quorvexia::engine::Stroke s;
  for (int i = 0; i < 500; ++i) {
    const float x = static_cast<float>(i) / 250.0f - 1.0f;
    s.points.push_back(quorvexia::engine::PathPoint{x, x * 0.5f, 0.0f, 255, 64, 0});
  }
  return std::make_shared<const quorvexia::engine::FrameGraph>(
      quorvexia::engine::FrameGraph{quorvexia::engine::FrameSegment{s}});
}

// One tick of one group: three effects over a 500-point frame, once per
// laser of 8; items are laser evaluations.
void BM_OutputGroupEffectsFanOut8(benchmark::State& state) {
  og::OutputGroup group;
  group.id = 1;
  group.name = "Output";
  group.laser_ids = {0, 1, 2, 3, 4, 5, 6, 7};
  auto manager = og::OutputGroupManager::from_groups({group}, group.laser_ids);
  manager.add_effect(1, tint("fx-a", {1.0f, 0.0f, 0.0f}, false));
  manager.add_effect(1, tint("fx-b", {0.0f, 1.0f, 0.0f}, true));
  manager.add_effect(1, tint("fx-c", {0.0f, 0.0f, 1.0f}, false));
  const graph::Frame input = frame_of_500_points();
  const og::ScalarOverrides scalars;
  const og::ColorOverrides colors;
  const og::EnableOverrides enables;
  const quorvexia::engine::fx::ControlSnapshots controls;
  quorvexia::engine::fx::EvalTime time;
  const auto contexts = manager.effect_laser_contexts(1, enables);
  for (auto _ : state) {
    time.seconds += 1.0 / 60.0;
    for (const og::LaserContext& laser : contexts) {
      auto out = manager.evaluate_effects(1, input, time, laser, scalars, colors, enables, controls);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(contexts.size()));
}
BENCHMARK(BM_OutputGroupEffectsFanOut8);

}  // namespace
