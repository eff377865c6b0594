// Cue requests on the host thread: the value checks of a large cue patch,
// which the show thread runs again before it applies the patch.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/fx/effect.hpp"
#include "runtime/control/dispatch/cue_patch.hpp"
#include "runtime/output_group/output_group.hpp"

namespace cue_requests_bench {

namespace qr = quorvexia::runtime;
namespace engine = quorvexia::engine;

// 64 assignments, one per output group (every other launching a clip), and
// 64 overrides over 8 groups of 16 effects (8 effect controls of each group).
void BM_CuePatchValidate(benchmark::State& state) {
  std::vector<qr::output_group::OutputGroup> groups(64);
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    groups[g].id = g + 1;
    if (g >= 8) continue;
    for (int e = 0; e < 16; ++e) {
      engine::fx::EffectInstance fx;
      fx.id = "fx" + std::to_string(e);
      fx.controls = {engine::fx::EffectControl::new_scalar("size", "Size", 1, "size", 0, 1, 0.5f),
                     engine::fx::EffectControl::new_color("tint", "Tint", 1, "color", {1, 1, 1})};
      groups[g].effect_chain.effects.push_back(fx);
    }
  }
  std::vector<engine::clip::Clip> clips(64);
  for (std::uint64_t i = 0; i < clips.size(); ++i) clips[i].id = i + 1;

  qr::CueItemPatch patch;
  patch.duration.emplace(4.0f);
  patch.group_assignments.emplace();
  for (std::uint32_t g = 0; g < 64; ++g) {
    engine::CueGroupAssignment a;
    a.output_group_id = g + 1;
    if (g % 2 == 0) a.clip_id = g + 1;
    else a.clear = true;
    patch.group_assignments->push_back(a);
  }
  patch.overrides.emplace();
  for (std::uint32_t g = 0; g < 8; ++g) {
    for (int e = 0; e < 8; ++e) {
      engine::CueOverride o;
      o.target.target = engine::AutomationTarget::OutputGroupFxControl{g + 1, "fx" + std::to_string(e * 2), "size"};
      o.value = 0.5f;
      patch.overrides->push_back(o);
    }
  }
  for (auto _ : state) {
    auto checked = qr::validate_item_patch_values(clips, groups, patch);
    if (!checked) state.SkipWithError(checked.error().message.c_str());
    benchmark::DoNotOptimize(checked);
  }
}
BENCHMARK(BM_CuePatchValidate);

}  // namespace cue_requests_bench
