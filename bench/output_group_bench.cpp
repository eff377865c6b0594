// Output groups per show tick: advancing fades and transitions, resolving
// the clip of every laser and each group's opacity, for 8 groups of 8 lasers
// where every laser belongs to two groups.
#include <benchmark/benchmark.h>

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

}  // namespace
