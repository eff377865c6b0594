#include "engine/clip/modulation/modulation_state.hpp"

#include <algorithm>

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

// ---- routing lists --------------------------------------------------------------

void ClipModulationState::set_routings(std::vector<ModulationRouting> list) {
  routings = std::move(list);
  keep_last_per_slot(routings);
}

bool ClipModulationState::edit_routings(const RoutingUpdate& update) {
  const auto it = std::ranges::find(routings, update.routing_id, &ModulationRouting::id);
  if (it == routings.end()) {
    keep_last_per_slot(routings);
    return false;
  }
  ModulationRouting& routing = *it;
  if (update.amount) routing.amount = *update.amount;
  if (update.invert) routing.invert = *update.invert;
  if (std::holds_alternative<RoutingUpdate::RemoveCurve>(update.curve))
    routing.curve.reset();
  else if (const auto* curve = std::get_if<RemapCurve>(&update.curve))
    routing.curve = *curve;
  if (update.owner) routing.target.owner = *update.owner;
  if (update.param) routing.target.param = *update.param;
  if (update.layer) {
    const auto* specific = std::get_if<LayerScope::Specific>(&update.layer->scope);
    routing.layer_id = specific ? std::optional(specific->layer_id) : std::nullopt;
  }
  // The edited routing takes its slot from whichever routing held it,
  // before or after it in the list.
  ModulationRouting slot;
  slot.id = routing.id;
  slot.target = routing.target;
  slot.layer_id = routing.layer_id;
  std::erase_if(routings,
                [&slot](const ModulationRouting& r) { return r.id != slot.id && same_slot(r, slot); });
  keep_last_per_slot(routings);
  return true;
}

// ---- JSON -----------------------------------------------------------------------

namespace {

using json::field;

const auto kStateRecord = json::record<ClipModulationState>(
    "ClipModulationState",                                                               //
    field("modulators", &ClipModulationState::modulators),                               //
    field("routings", &ClipModulationState::routings).read_with(&deserialize_routings),  //
    field("next_modulator_id", &ClipModulationState::next_modulator_id),                 //
    field("next_routing_id", &ClipModulationState::next_routing_id));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, ClipModulationState& out) {
  return json::read_record(r, v, out, kStateRecord);
}

void write_json(json::Writer& w, const ClipModulationState& v) { json::write_record(w, v, kStateRecord); }

}  // namespace quorvexia::engine::clip
