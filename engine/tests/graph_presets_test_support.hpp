#pragma once

// Layer settings and look-ups shared by the preset graph tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/graph/presets/frame.hpp"

namespace quorvexia::engine::graph::presets_test {

inline constexpr std::uint64_t kLayerId = 7;

// A shape layer drawing the default circle in the default colour, with no
// camera, dotter, duplicator or modulation.
struct LayerSettings {
  clip::InputMode mode = clip::InputMode::Shape;
  clip::LayerColor color{};
  clip::LissajousSettings lissajous{};
  clip::Camera camera{};
  clip::Dotter dotter{};
  float fade_ends = 0.0f;
  clip::Duplicator duplicator{};
  clip::OutputTransform output{};
  clip::ClipModulationState modulation{};
  bool apply_color = true;
  std::optional<clip::ShapeSettings> shape = clip::ShapeSettings{};
};

inline PresetGraph build(const LayerSettings& s) {
  return build_frame_mode_preset_with_shape(s.mode, s.color, s.lissajous, s.camera, s.dotter, s.fade_ends,
                                            s.duplicator, s.output, s.modulation, kLayerId, s.apply_color,
                                            s.shape);
}

inline clip::ModulationTarget target(clip::ParameterOwner owner, clip::ParameterType type) {
  return {owner, type};
}
inline clip::ModulationTarget target(clip::OwnerKind owner, clip::ParameterType type) {
  return {clip::ParameterOwner::of(owner), type};
}

// Adds a modulator of that kind and a routing from it; answers the
// modulator's id.
inline std::uint64_t routed(LayerSettings& s, clip::ModulatorType kind, const clip::ModulationTarget& t,
                            float amount = 1.0f, bool invert = false,
                            std::optional<std::uint64_t> layer = kLayerId) {
  const std::uint64_t id = 100 + s.modulation.modulators.size();
  s.modulation.modulators.push_back(clip::Modulator::of_kind(kind, id));
  clip::ModulationRouting r;
  r.id = 1000 + s.modulation.routings.size();
  r.source_id = id;
  r.target = t;
  r.layer_id = layer;
  r.amount = amount;
  r.invert = invert;
  s.modulation.routings.push_back(r);
  return id;
}

inline std::vector<std::string> kind_names(const PresetGraph& p) {
  std::vector<std::string> out;
  for (const NodeSpec& n : p.graph.nodes()) out.emplace_back(n.kind.name());
  return out;
}

inline const InputBinding* binding(const PresetGraph& p, std::size_t node, std::string_view key) {
  if (node >= p.graph.nodes().size()) return nullptr;
  const auto& inputs = p.graph.nodes()[node].inputs;
  auto it = inputs.find(key);
  return it == inputs.end() ? nullptr : &it->second;
}

inline std::optional<Connection> connection(const PresetGraph& p, std::size_t node, std::string_view key) {
  const InputBinding* b = binding(p, node, key);
  return b ? b->connection : std::nullopt;
}

// The stable id wired into the input; none when unwired.
inline std::optional<std::uint64_t> from(const PresetGraph& p, std::size_t node, std::string_view key) {
  auto c = connection(p, node, key);
  if (!c) return std::nullopt;
  return c->from_node;
}

inline float default_of(const PresetGraph& p, std::size_t node, std::string_view key) {
  const InputBinding* b = binding(p, node, key);
  if (b == nullptr) {
    ADD_FAILURE() << "node " << node << " has no input " << key;
    return -12345.0f;
  }
  return b->default_value;
}

// Position of the first node with that stable id.
inline std::size_t index_of_id(const PresetGraph& p, std::uint64_t id) {
  auto i = p.graph.index_for_stable_id(id);
  EXPECT_TRUE(i.has_value()) << "no node " << id;
  return i.value_or(0);
}

}  // namespace quorvexia::engine::graph::presets_test
