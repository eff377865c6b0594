#include "engine/clip/macros/macro_target.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

const std::array<std::string_view, kMacroOwnerKindCount> kMacroOwnerKindNames = {
    "XOscillator", "YOscillator", "ZOscillator", "Modulator", "Color", "Transform", "Dotter",
    "Duplicator",  "Camera",      "File",        "Shape",     "Text",  "Mask",      "Draw",
};

namespace {

constexpr json::Alias kMacroOwnerAliases[] = {
    {"Output", static_cast<std::uint32_t>(MacroOwnerKind::Transform)}};
const json::EnumSpec kMacroOwnerSpec{kMacroOwnerKindNames, kMacroOwnerAliases};
// Every owner is a unit variant but a modulator, which carries its id.
const auto kMacroOwner =
    json::tagged_by<MacroOwner>("MacroOwner", &MacroOwner::kind, kMacroOwnerSpec,
                                json::with_newtype(MacroOwnerKind::Modulator, &MacroOwner::modulator_id));

const auto kParamRecord =
    json::record<MacroTarget::Param>("Param", json::field("owner", &MacroTarget::Param::owner).required(),
                                     json::field("param", &MacroTarget::Param::param).required())
        .objects_only();

const auto kNodeInputRecord =
    json::record<MacroTarget::NodeInput>(
        "NodeInput", json::field("node_stable_id", &MacroTarget::NodeInput::node_stable_id).required(),
        json::field("input_key", &MacroTarget::NodeInput::input_key).required())
        .objects_only();

constexpr std::size_t mix(std::size_t seed, std::size_t v) {
  return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

std::string_view name(MacroOwnerKind k) { return kMacroOwnerKindNames[static_cast<std::size_t>(k)]; }

std::string to_string(const MacroOwner& o) {
  if (o.is_modulator()) return "Modulator(" + std::to_string(o.modulator_id) + ")";
  return std::string(name(o.kind));
}

std::string to_string(const MacroTarget& t) {
  if (const auto* p = std::get_if<MacroTarget::Param>(&t.target))
    return "Param { owner: " + to_string(p->owner) + ", param: " + to_string(p->param) + " }";
  const auto& n = std::get<MacroTarget::NodeInput>(t.target);
  return "NodeInput { node_stable_id: " + std::to_string(n.node_stable_id) +
         ", input_key: " + json::quote_debug(n.input_key) + " }";
}

std::size_t hash_value(const MacroOwner& o) {
  std::size_t h = static_cast<std::size_t>(o.kind);
  if (o.is_modulator()) h = mix(h, std::hash<std::uint64_t>{}(o.modulator_id));
  return h;
}

std::size_t hash_value(const MacroTarget& t) {
  if (const auto* p = std::get_if<MacroTarget::Param>(&t.target))
    return mix(mix(0, hash_value(p->owner)), index_of(p->param));
  const auto& n = std::get<MacroTarget::NodeInput>(t.target);
  return mix(mix(1, std::hash<std::uint64_t>{}(n.node_stable_id)), std::hash<std::string>{}(n.input_key));
}

// ---- JSON ---------------------------------------------------------------------

QV_JSON_DEFINE(MacroOwner, kMacroOwner);

json::Status read_json(json::Reader& r, json::Node v, MacroTarget& out) {
  // Neither attempt reports unknown keys: the form is not known while reading.
  json::Reader quiet(r.source());
  MacroTarget::Param param;
  if (json::read_record(quiet, v, param, kParamRecord)) {
    out.target = param;
    return {};
  }
  MacroTarget::NodeInput input;
  if (json::read_record(quiet, v, input, kNodeInputRecord)) {
    out.target = std::move(input);
    return {};
  }
  return r.fail(v, "data did not match any variant of untagged enum MacroTarget");
}

void write_json(json::Writer& w, const MacroTarget& t) {
  if (const auto* p = std::get_if<MacroTarget::Param>(&t.target))
    json::write_record(w, *p, kParamRecord);
  else
    json::write_record(w, std::get<MacroTarget::NodeInput>(t.target), kNodeInputRecord);
}

}  // namespace quorvexia::engine::clip
