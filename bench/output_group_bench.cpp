// Output groups per show tick: advancing fades and transitions, resolving
// the clip of every laser and each group's opacity, for 8 groups of 8 lasers
// where every laser belongs to two groups; and a group's chain of three
// effects fanned out over its 8 lasers.
#include <benchmark/benchmark.h>

#include "bench/tint_effects.hpp"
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
    const auto& feeds = manager.effective_clip_assignments_with_groups();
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

// A tint whose mix, with `per_laser`, is the laser's place in its group, so
// the chain runs once per laser.
og::EffectInstance tint(std::string id, graph::ColorTriple color, bool per_laser) {
  if (!per_laser) return quorvexia::bench::tint_effect(std::move(id), color);
  return quorvexia::bench::tint_effect(
      std::move(id), color, quorvexia::bench::bench_node(graph::kinds::LaserIndex{}, 3), "normalized");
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
  const graph::Frame input = quorvexia::bench::frame_of_500_points();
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
