// The project's DMX records and their JSON forms.
#include "engine/project/dmx_patch.hpp"

#include <algorithm>

#include "engine/json/record.hpp"

namespace quorvexia::engine::project {

bool OgDmxConfig::is_empty() const {
  return !patch && std::ranges::none_of(effect_slots, [](const auto& s) { return s.has_value(); });
}

MasterDmxPatch MasterDmxPatch::sanitized() const {
  constexpr std::uint16_t kLastStart = 507;
  return {universe, std::clamp<std::uint16_t>(start_address, 1, kLastStart)};
}

namespace {
const auto kFixturePatch =
    json::record<DmxFixturePatch>("DmxFixturePatch", json::field("universe", &DmxFixturePatch::universe),
                                  json::field("start_address", &DmxFixturePatch::start_address));
const auto kSlotBinding = json::record<DmxEffectSlotBinding>(
    "DmxEffectSlotBinding", json::field("preset_short", &DmxEffectSlotBinding::preset_short).required(),
    json::field("control_key", &DmxEffectSlotBinding::control_key).required());
const auto kOgDmxConfig = json::record<OgDmxConfig>(
    "OgDmxConfig", json::field("patch", &OgDmxConfig::patch).skip_if(json::is_none<DmxFixturePatch>),
    json::field("effect_slots", &OgDmxConfig::effect_slots));
const auto kMasterPatch =
    json::record<MasterDmxPatch>("MasterDmxPatch", json::field("universe", &MasterDmxPatch::universe),
                                 json::field("start_address", &MasterDmxPatch::start_address));
}  // namespace

QV_JSON_DEFINE(DmxFixturePatch, kFixturePatch);
QV_JSON_DEFINE(DmxEffectSlotBinding, kSlotBinding);
QV_JSON_DEFINE(OgDmxConfig, kOgDmxConfig);
QV_JSON_DEFINE(MasterDmxPatch, kMasterPatch);

}  // namespace quorvexia::engine::project
