#include "engine/show/automation_override.hpp"

#include <algorithm>

namespace quorvexia::engine {

void ActiveAutomation::reset(std::optional<std::uint64_t> clip, bool is_playing) {
  clip_id = clip;
  playing = is_playing;
  overrides.clear();
  macro_links.fill(std::nullopt);
}

void ActiveAutomation::record_override(const clip::MacroTarget& target, const clip::LayerScope& scope,
                                       std::uint64_t lane_id, float value) {
  for (ActiveOverride& o : overrides) {
    if (o.scope == scope && o.target == target) {
      o.lane_id = lane_id;
      o.value = value;
      return;
    }
  }
  overrides.push_back(ActiveOverride{scope, target, lane_id, value});
}

bool ActiveAutomation::record_macro_link(std::uint64_t link_index, std::uint64_t lane_id, float value) {
  if (link_index >= kMacroLinkCount) return false;
  macro_links[link_index] = AutomatedValue{lane_id, value};
  return true;
}

std::optional<ParamOverride> ActiveAutomation::param_override(const clip::MacroTarget& target,
                                                              std::uint64_t layer_id) const {
  const ActiveOverride* all_layers = nullptr;
  for (const ActiveOverride& o : overrides) {
    if (!(o.target == target)) continue;
    if (const auto* specific = std::get_if<clip::LayerScope::Specific>(&o.scope.scope)) {
      if (specific->layer_id == layer_id) return ParamOverride{o.lane_id, o.value, playing};
    } else {
      all_layers = &o;
    }
  }
  if (!all_layers) return std::nullopt;
  return ParamOverride{all_layers->lane_id, all_layers->value, playing};
}

bool ActiveAutomation::is_empty() const {
  return !clip_id.has_value() && overrides.empty() &&
         std::none_of(macro_links.begin(), macro_links.end(), [](const auto& m) { return m.has_value(); });
}

}  // namespace quorvexia::engine
