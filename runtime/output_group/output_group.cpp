// OutputGroup's JSON form and its suppression-list clean-ups.
#include "runtime/output_group/output_group.hpp"

#include <algorithm>
#include <set>

#include "engine/json/record.hpp"

namespace quorvexia::runtime::output_group {

namespace json = engine::json;

namespace {

bool no_suppressions(const std::vector<std::string>& list) { return list.empty(); }

const auto kOutputGroup = json::record<OutputGroup>(
    "OutputGroup", json::field("id", &OutputGroup::id).required(),
    json::field("name", &OutputGroup::name).required(), json::field("laser_ids", &OutputGroup::laser_ids),
    json::field("opacity", &OutputGroup::opacity).or_default(1.0f),
    json::field("removed_default_effect_presets", &OutputGroup::removed_default_effect_presets)
        .skip_if(no_suppressions));

}  // namespace

bool is_default_effect_preset(const std::string& preset) {
  return preset == kDefaultStrobePreset || preset == kDefaultColorizePreset;
}

EffectChain OutputGroup::project_effect_chain() const {
  EffectChain chain = effect_chain;
  chain.removed_default_effect_presets = removed_default_effect_presets;
  return chain;
}

void apply_project_chain(OutputGroup& group, EffectChain chain) {
  group.removed_default_effect_presets = std::move(chain.removed_default_effect_presets);
  chain.removed_default_effect_presets.clear();
  group.effect_chain = std::move(chain);
  remove_suppressions_for_present_defaults(group);
  sanitize_removed_default_effect_presets(group);
}

void remove_suppressions_for_present_defaults(OutputGroup& group) {
  std::set<std::string> present;
  for (const EffectInstance& effect : group.effect_chain.effects) {
    if (effect.source_preset && is_default_effect_preset(*effect.source_preset))
      present.insert(*effect.source_preset);
  }
  std::erase_if(group.removed_default_effect_presets,
                [&](const std::string& p) { return present.contains(p); });
}

void sanitize_removed_default_effect_presets(OutputGroup& group) {
  std::vector<std::string> kept;
  for (std::string& preset : group.removed_default_effect_presets) {
    if (is_default_effect_preset(preset) && std::find(kept.begin(), kept.end(), preset) == kept.end()) {
      kept.push_back(std::move(preset));
    }
  }
  group.removed_default_effect_presets = std::move(kept);
}

json::Status read_json(json::Reader& r, json::Node v, OutputGroup& out) {
  return json::read_record(r, v, out, kOutputGroup);
}

void write_json(json::Writer& w, const OutputGroup& group) { json::write_record(w, group, kOutputGroup); }

}  // namespace quorvexia::runtime::output_group
