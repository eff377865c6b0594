// Routings: which modulator drives which parameter, of which layer, how
// strongly, inverted or not and through which remap curve; the slot rule
// that leaves at most one routing per parameter and layer scope; and the
// lenient reader of a stored routing list.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

struct ModulationRouting {
  std::uint64_t id = 0;         // 0: no id given yet
  std::uint64_t source_id = 0;  // id of the driving modulator
  ModulationTarget target{};
  std::optional<std::uint64_t> layer_id;  // none: every layer
  float amount = 0.0f;                    // stored as read, never clamped
  bool invert = false;
  std::optional<RemapCurve> curve;

  // Floats compare as floats: a NaN amount equals nothing.
  friend bool operator==(const ModulationRouting&, const ModulationRouting&) = default;
};

// Whether two routings drive the same parameter in the same layer scope: the
// same layer id (or both none), the same owner (a modulator owner: same kind
// and position) and the same parameter, ColorLevel counting as
// ColorLightness on the colour owners. Source, amount, invert and curve are
// not compared.
bool same_slot(const ModulationRouting& a, const ModulationRouting& b);

// Removes every routing that a later routing of the list shares a slot
// with; the survivors keep their order. One hashed pass from the end; a list
// without conflicts is left untouched and nothing is allocated.
void keep_last_per_slot(std::vector<ModulationRouting>& routings);

// Reads a stored routing list: the value must be an array; an element that
// cannot be read is dropped with a warning (logger "quorvexia_engine::clip")
// and the rest pass through keep_last_per_slot.
json::Status deserialize_routings(json::Reader& r, json::Node v, std::vector<ModulationRouting>& out);

// JSON: {"id", "source_id", "target", "layer_id" (null when none), "amount",
// "invert" (only when true), "curve" (only when present)}; reading also takes
// the positional array. "source_id", "target" and "amount" are required.
json::Status read_json(json::Reader& r, json::Node v, ModulationRouting& out);
void write_json(json::Writer& w, const ModulationRouting& v);

}  // namespace quorvexia::engine::clip
