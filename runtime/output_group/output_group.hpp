// OutputGroup: a named set of lasers that plays one clip at a time, with its
// own opacity, the default effect presets the user removed from it and its
// effect chain (in memory only), and the clean-ups of its suppression list.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "engine/fx/effect.hpp"

namespace quorvexia::engine::json {
class Reader;
class Writer;
class Node;
struct Error;
}  // namespace quorvexia::engine::json

namespace quorvexia::runtime::output_group {

using engine::fx::EffectChain;
using engine::fx::EffectInstance;

// The two default effect presets.
inline constexpr const char* kDefaultStrobePreset = "builtin-fx-strobe";
inline constexpr const char* kDefaultColorizePreset = "builtin-fx-colorize";
bool is_default_effect_preset(const std::string& preset);

struct OutputGroup {
  std::uint32_t id = 0;
  std::string name;
  std::vector<std::uint32_t> laser_ids;
  float opacity = 1.0f;
  std::vector<std::string> removed_default_effect_presets;
  EffectChain effect_chain;  // never written with the record

  friend bool operator==(const OutputGroup&, const OutputGroup&) = default;

  // The chain as the project stores it: with this group's suppressions.
  EffectChain project_effect_chain() const;
};

// Installs a project-form chain: its suppressions become the group's.
void apply_project_chain(OutputGroup& group, EffectChain chain);
// A default present in the chain is not suppressed.
void remove_suppressions_for_present_defaults(OutputGroup& group);
// Only default preset ids, each once, in their first order.
void sanitize_removed_default_effect_presets(OutputGroup& group);

std::expected<void, engine::json::Error> read_json(engine::json::Reader& r, engine::json::Node v,
                                                   OutputGroup& out);
void write_json(engine::json::Writer& w, const OutputGroup& group);

}  // namespace quorvexia::runtime::output_group
