// DAC and output-group requests against a published state: arming every DAC
// of 64 that drive 256 lasers, and one effect control written into an
// eight-effect chain.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/controls.hpp"
#include "engine/laser/laser.hpp"
#include "runtime/control/dispatch/dac.hpp"
#include "runtime/control/dispatch/output_groups.hpp"
#include "tint_effects.hpp"

namespace dac_and_group_requests_bench {

namespace qr = quorvexia::runtime;
namespace fx = quorvexia::engine::fx;

struct Show {
  qr::PipelineState state = qr::PipelineState::make_default();
  std::array<double, 2> timings{};

  Show() {
    std::vector<qr::DacState> dacs(64);
    for (std::size_t i = 0; i < dacs.size(); ++i) {
      dacs[i].device.stable_id = "helios:" + std::to_string(i);
      dacs[i].connected = true;
    }
    std::vector<quorvexia::engine::laser::Laser> lasers(256);
    for (std::size_t i = 0; i < lasers.size(); ++i) {
      lasers[i].id = static_cast<std::uint32_t>(i + 1);
      lasers[i].dac = dacs[i % dacs.size()].device.stable_id;
    }
    state.dacs = std::make_shared<const std::vector<qr::DacState>>(std::move(dacs));
    state.lasers = std::make_shared<const std::vector<quorvexia::engine::laser::Laser>>(std::move(lasers));

    qr::output_group::OutputGroup group;
    group.id = 1;
    for (int i = 0; i < 8; ++i) {
      auto e = quorvexia::bench::tint_effect("fx-" + std::to_string(i), {1.0f, 1.0f, 1.0f});
      e.controls = {fx::EffectControl::new_scalar("mix", "Mix", 1, "mix", 0.0f, 1.0f, 1.0f),
                    fx::EffectControl::new_color("tint", "Tint", 1, "color", {1.0f, 1.0f, 1.0f})};
      group.effect_chain.effects.push_back(std::move(e));
    }
    state.output_groups = std::make_shared<const std::vector<qr::output_group::OutputGroup>>(
        std::vector<qr::output_group::OutputGroup>{std::move(group)});
  }
  qr::ControlContext context() const { return qr::ControlContext{state, timings}; }
};

void BM_ArmAll(benchmark::State& st) {
  const Show show;
  for (auto _ : st) {
    auto r = qr::ArmAllDacsMutation().apply(show.context());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ArmAll)->Unit(benchmark::kMicrosecond);

void BM_SetEffectControl(benchmark::State& st) {
  const Show show;
  for (auto _ : st) {
    auto r =
        qr::SetEffectControlMutation(1, "fx-7", "mix", qr::write_value::Number{0.5f}).apply(show.context());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SetEffectControl)->Unit(benchmark::kMicrosecond);

}  // namespace dac_and_group_requests_bench
