// EffectChain as output groups hold it: the effect instances, each with the
// preset it came from, and the default presets the user removed. The least
// the output groups need until the effect layer's own chain replaces it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvexia::runtime::output_group {

struct EffectInstance {
  std::uint64_t id = 0;
  std::optional<std::string> source_preset;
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
