// JSON form of effect chains, effects and their controls, as the project
// file's "group_effects" and effect presets hold them.
#include <algorithm>

#include "engine/fx/effect.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::fx {

namespace {

using Scalar = ControlKind::Scalar;
using Color = ControlKind::Color;
using Switch = ControlKind::Switch;
using SyncRateKind = ControlKind::SyncRate;

const auto kScalar = json::record<Scalar>("Scalar", json::field("min", &Scalar::min).required(),
                                          json::field("max", &Scalar::max).required(),
                                          json::field("default", &Scalar::default_value).required());
const auto kColor = json::record<Color>("Color", json::field("default", &Color::default_value).required());
const auto kSwitch =
    json::record<Switch>("Switch", json::field("default", &Switch::default_value).required());
const auto kSyncRate =
    json::record<SyncRateKind>("SyncRate", json::field("default", &SyncRateKind::default_value).required());

const auto kControlKind = json::tagged<ControlKind>(
    "ControlKind", &ControlKind::value, json::struct_variant<Scalar>("scalar", kScalar),
    json::struct_variant<Color>("color", kColor), json::struct_variant<Switch>("switch", kSwitch),
    json::struct_variant<SyncRateKind>("sync_rate", kSyncRate));

const auto kEffectControl =
    json::record<EffectControl>("EffectControl", json::field("key", &EffectControl::key).required(),
                                json::field("name", &EffectControl::name).required(),
                                json::field("node_stable_id", &EffectControl::node_stable_id).required(),
                                json::field("input_key", &EffectControl::input_key),
                                json::field("kind", &EffectControl::kind).required());

bool no_presets(const std::vector<std::string>& list) { return list.empty(); }

const auto kEffectInstance = json::record<EffectInstance>(
    "EffectInstance", json::field("id", &EffectInstance::id).required(),
    json::field("source_preset", &EffectInstance::source_preset),
    json::field("enabled", &EffectInstance::enabled),
    json::field("retrigger_on_enable", &EffectInstance::retrigger_on_enable),
    json::field("exclusive_group", &EffectInstance::exclusive_group).skip_if(json::is_none<std::string>),
    json::field("name_override", &EffectInstance::name_override).skip_if(json::is_none<std::string>),
    json::field("name", &EffectInstance::name).required(),
    json::property<EffectInstance, graph::NodeGraph>(
        "graph", [](const EffectInstance& e) -> const graph::NodeGraph& { return e.graph(); },
        [](EffectInstance& e, graph::NodeGraph g) { e.set_graph(std::move(g)); })
        .required(),
    json::field("controls", &EffectInstance::controls).read_with(deserialize_controls));

const auto kEffectChain = json::record<EffectChain>(
    "EffectChain", json::field("effects", &EffectChain::effects),
    json::field("removed_default_effect_presets", &EffectChain::removed_default_effect_presets)
        .skip_if(no_presets));

}  // namespace

QV_JSON_DEFINE(ControlKind, kControlKind);
QV_JSON_DEFINE(EffectControl, kEffectControl);
QV_JSON_DEFINE(EffectInstance, kEffectInstance);
QV_JSON_DEFINE(EffectChain, kEffectChain);

json::Status deserialize_controls(json::Reader& r, json::Node v, std::vector<EffectControl>& out) {
  QV_JSON_TRY(json::read_json(r, v, out));
  // "enabled" addresses the effect's own flag; a control under that key
  // could never be reached.
  std::erase_if(out, [](const EffectControl& c) { return c.key == kEnabledKey; });
  return {};
}

}  // namespace quorvexia::engine::fx
