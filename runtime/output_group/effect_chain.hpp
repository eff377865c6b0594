// EffectChain as output groups hold it: the effect instances with what the
// group's chain edits read and change (identity, preset of origin, exclusive
// group, name override, enabled state, graph), and the default presets the
// user removed. The least the output groups need until the effect layer's own
// chain, with controls and evaluation, replaces it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvexia::engine::graph {
class NodeGraph;
}

namespace quorvexia::runtime::output_group {

struct EffectInstance {
  std::string id;
  std::string name;
  std::optional<std::string> source_preset;
  std::optional<std::string> exclusive_group;
  std::optional<std::string> name_override;
  std::shared_ptr<const engine::graph::NodeGraph> graph;
  bool enabled = true;
  bool retrigger_on_enable = false;
  friend bool operator==(const EffectInstance&, const EffectInstance&) = default;
};

struct EffectChain {
  std::vector<EffectInstance> effects;
  std::vector<std::string> removed_default_effect_presets;
  friend bool operator==(const EffectChain&, const EffectChain&) = default;
};

// The two default effect presets.
inline constexpr const char* kDefaultStrobePreset = "builtin-fx-strobe";
inline constexpr const char* kDefaultColorizePreset = "builtin-fx-colorize";
bool is_default_effect_preset(const std::string& preset);

}  // namespace quorvexia::runtime::output_group
