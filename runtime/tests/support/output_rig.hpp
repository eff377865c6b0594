// A show for the output, laser and output-group command tests: lasers,
// profiles and groups as the test gives them, fake DACs that record parks
// and disarms, and output hooks that record every call.
#pragma once

#include <fmt/format.h>

#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "runtime/pipeline/config.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/recording_output_hooks.hpp"

namespace quorvexia::runtime::testing {

inline engine::laser::Laser laser_with(std::uint32_t id, std::optional<std::uint32_t> profile = std::nullopt,
                                       std::optional<std::string> dac = std::nullopt) {
  engine::laser::Laser l;
  l.id = id;
  l.name = fmt::format("Laser {}", id);
  l.laser_profile_id = profile;
  l.dac = std::move(dac);
  return l;
}

inline engine::laser_profile::LaserProfile profile_with(std::uint32_t id, std::string name = {}) {
  engine::laser_profile::LaserProfile p;
  p.id = id;
  p.name = name.empty() ? fmt::format("Profile {}", id) : std::move(name);
  return p;
}

inline output_group::OutputGroup group_with(std::uint32_t id, std::vector<std::uint32_t> lasers) {
  output_group::OutputGroup g;
  g.id = id;
  g.name = fmt::format("Output {}", id);
  g.laser_ids = std::move(lasers);
  return g;
}

inline DacState dac_named(std::string name,
                          ::quorvexia::dac::DacFamily family = ::quorvexia::dac::DacFamily::Helios,
                          bool connected = false) {
  DacState d;
  d.device.stable_id = std::move(name);
  d.device.dac_type = ::quorvexia::dac::DacType(family);
  d.connected = connected;
  return d;
}

inline output_group::EffectInstance effect_named(std::string id,
                                                 std::optional<std::string> exclusive = std::nullopt) {
  output_group::EffectInstance e;
  e.id = id;
  e.name = std::move(id);
  e.exclusive_group = std::move(exclusive);
  return e;
}

// An effect whose "mix" control is a colorize node's mix input.
inline output_group::EffectInstance tint_effect() {
  auto e = effect_named("tint");
  auto node = e.edit_graph().add_node(engine::graph::kinds::Colorize{}, {});
  e.controls = {engine::fx::EffectControl::new_scalar("mix", "Mix", *node, "mix", 0, 1, 1)};
  return e;
}

struct OutputRig {
  PipelineRig rig;
  std::shared_ptr<RecordingOutputHooks> hooks = std::make_shared<RecordingOutputHooks>();
  std::unique_ptr<Pipeline> p;

  explicit OutputRig(PipelineConfig config = {}, std::vector<DacState> dacs = {}) {
    rig.dacs->states = std::move(dacs);
    PipelineServices services = rig.services();
    services.output_hooks = hooks;
    p = Pipeline::with_services(std::move(config), std::move(services));
  }

  std::uint64_t epoch(std::uint32_t laser) const { return p->output.epochs().laser_epoch(laser); }
  std::vector<std::string>& dac_calls() { return rig.dacs->calls; }
};

}  // namespace quorvexia::runtime::testing
