// What the output, laser, laser-setup and output-group commands cost the
// show thread on a show of 1,000 clips, 16 lasers and 8 output groups of
// three effects each: one command per iteration through the dispatcher,
// values alternating so every command changes something.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/clip/model/clip.hpp"
#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/util/log.hpp"
#include "quiet_dacs.hpp"
#include "runtime/control/dispatch/laser_setup_rules.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/laser_command.hpp"
#include "runtime/pipeline/command/output_command.hpp"
#include "runtime/pipeline/command/output_group_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace {

namespace rt = quorvexia::runtime;
namespace engine = quorvexia::engine;

// The checks pass; a patch's name becomes a rename.
class NamingRules final : public rt::LaserSetupRules {
 public:
  std::expected<void, rt::ControlError> validate(const rt::LaserSetupOperation&,
                                                 const rt::PipelineState&) const override {
    return {};
  }
  std::vector<rt::PipelineCommand> laser_patch_commands(std::uint32_t laser_id,
                                                        const rt::LaserPatch& patch) const override {
    std::vector<rt::PipelineCommand> out;
    if (patch.name) {
      out.push_back(rt::PipelineCommand{rt::PipelineCommand::Laser{
          rt::LaserCommand{rt::LaserCommand::RenameLaser{laser_id, *patch.name}}}});
    }
    return out;
  }
  std::vector<rt::PipelineCommand> profile_patch_commands(std::uint32_t,
                                                          const rt::ProfilePatch&) const override {
    return {};
  }
  std::expected<engine::laser_profile::LaserProfile, rt::ControlError> require_profile(
      const std::vector<engine::laser_profile::LaserProfile>&, std::uint32_t) const override {
    return engine::laser_profile::LaserProfile{};
  }
  rt::ProfilePatch reset_patch(const engine::laser_profile::LaserProfile&) const override { return {}; }
};


rt::output_group::EffectInstance tint(int n) {
  rt::output_group::EffectInstance e;
  e.id = fmt::format("tint{}", n);
  e.name = e.id;
  auto node = e.edit_graph().add_node(engine::graph::kinds::Colorize{}, {});
  e.controls = {engine::fx::EffectControl::new_scalar("mix", "Mix", *node, "mix", 0, 1, 1)};
  return e;
}

std::unique_ptr<rt::Pipeline> show() {
  rt::PipelineConfig config;
  for (std::size_t i = 0; i < 1000; ++i) {
    auto clip = engine::clip::Clip::make_default();
    clip->id = i + 1;
    clip->row = i / 8;
    clip->column = i % 8;
    config.clips.push_back(std::move(*clip));
  }
  for (std::uint32_t id = 1; id <= 4; ++id) {
    engine::laser_profile::LaserProfile profile;
    profile.id = id;
    profile.name = fmt::format("Profile {}", id);
    config.laser_profiles.push_back(profile);
  }
  for (std::uint32_t id = 1; id <= 16; ++id) {
    engine::laser::Laser laser;
    laser.id = id;
    laser.name = fmt::format("Laser {}", id);
    laser.laser_profile_id = 1 + (id - 1) % 4;
    config.lasers.push_back(laser);
  }
  for (std::uint32_t id = 1; id <= 8; ++id) {
    rt::output_group::OutputGroup group;
    group.id = id;
    group.name = fmt::format("Output {}", id);
    group.laser_ids = {2 * id - 1, 2 * id};
    for (int e = 0; e < 3; ++e) group.effect_chain.effects.push_back(tint(e));
    config.output_groups.push_back(std::move(group));
  }
  rt::PipelineServices services;
  services.laser_setup_rules = std::make_shared<NamingRules>();
  return quorvexia::bench::quiet_show(std::move(config), std::move(services));
}

// A rate change logs its info line ("Profile 1 PPS = 20000"), one per
// command like the other output commands; that line costs what the log sink
// costs, so the command is measured with the output handler's logger off.
void BM_OutputCommand(benchmark::State& state) {
  auto p = show();
  const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::output");
  const engine::log::Level level = logger.level();
  logger.set_level(engine::log::Level::Off);
  std::uint32_t n = 0;
  for (auto _ : state) {
    ++n;
    p->handle_command(rt::PipelineCommand{rt::PipelineCommand::Output{
        rt::OutputCommand{rt::OutputCommand::SetLaserProfilePps{1 + n % 4, 20000 + (n % 2) * 1000}}}});
  }
  logger.set_level(level);
}
BENCHMARK(BM_OutputCommand);

void BM_LaserCommand(benchmark::State& state) {
  auto p = show();
  std::uint32_t n = 0;
  for (auto _ : state) {
    ++n;
    const float inset = (n % 2) ? 0.1f : 0.2f;
    const engine::LaserCorners corners{
        {inset, inset}, {1 - inset, inset}, {inset, 1 - inset}, {1 - inset, 1 - inset}};
    p->handle_command(rt::PipelineCommand{rt::PipelineCommand::Laser{
        rt::LaserCommand{rt::LaserCommand::SetLaserCorners{1 + n % 16, corners}}}});
  }
}
BENCHMARK(BM_LaserCommand);

void BM_LaserSetupOperation(benchmark::State& state) {
  auto p = show();
  std::uint32_t n = 0;
  for (auto _ : state) {
    ++n;
    rt::LaserPatch patch;
    patch.name = (n % 2) ? "Left" : "Right";
    p->handle_command(rt::PipelineCommand{
        rt::PipelineCommand::LaserSetup{rt::make_box<rt::LaserSetupOperation>(rt::LaserSetupOperation{
            rt::LaserSetupOperation::UpdateLaser{1 + n % 16, std::move(patch)}, n})}});
  }
}
BENCHMARK(BM_LaserSetupOperation);

void BM_OutputGroupCommand(benchmark::State& state) {
  auto p = show();
  std::uint32_t n = 0;
  for (auto _ : state) {
    ++n;
    p->handle_command(rt::PipelineCommand{rt::PipelineCommand::OutputGroup{rt::OutputGroupCommand{
        rt::OutputGroupCommand::SetEffectControlValue{"mix", n % 3, 1 + n % 8, (n % 2) ? 0.25f : 0.75f}}}});
  }
}
BENCHMARK(BM_OutputGroupCommand);

// The same edit from the GUI: a before and after snapshot of the group and
// an undo record on top.
void BM_OutputGroupGuiEdit(benchmark::State& state) {
  auto p = show();
  std::uint32_t n = 0;
  for (auto _ : state) {
    ++n;
    rt::OutputGroupCommand command{
        rt::OutputGroupCommand::SetEffectControlValue{"mix", n % 3, 1 + n % 8, (n % 2) ? 0.25f : 0.75f}};
    p->handle_command(std::move(command).into_ui_gesture(n / 64));
  }
}
BENCHMARK(BM_OutputGroupGuiEdit);

}  // namespace
