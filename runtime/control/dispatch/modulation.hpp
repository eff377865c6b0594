#pragma once

// The modulation requests of a clip: add, update, remove and trigger a
// modulator, and add, update and remove a routing. Add, update and remove
// each send one clip edit, checked on a copy of the clip first, and answer
// with the clip's modulation ("modulators", "routings") rendered from the
// state in which the edit's receipt arrived; an add also with "created_id",
// the id the show thread gave. Trigger sends one command and checks no
// modulator.
//
// Without `clip_id` a request addresses the selected clip.
//
// Thread ownership: the host thread; reads only the published state.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime::modulation {

// ---- modulators ----

// Tried as a scratch modulator on a copy of the clip, with `config` as its
// initial configuration; the edit carries the resulting settings, not an id.
struct AddModulatorMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  engine::clip::ModulatorType modulator_type = engine::clip::ModulatorType::Oscillator;
  std::optional<engine::json::Value> config;
  MutationResult apply(const ControlContext& context) && override;
};

struct UpdateModulatorMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  std::uint64_t modulator_id = 0;
  engine::json::Value config;
  MutationResult apply(const ControlContext& context) && override;
};

// Also removes the routings the modulator drives.
struct RemoveModulatorMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  std::uint64_t modulator_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};

// Answers {"clip_id", "modulator_id"} once the command is acknowledged; what
// a trigger does to an id that names no envelope is the show thread's.
struct TriggerEnvelopeMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  std::uint64_t modulator_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};

// ---- routings ----

// Whether a routing may drive the owner's parameter; the refusal's text
// otherwise. A modulator owner names the modulator by kind and position.
std::optional<std::string> validate_routing_target(const engine::clip::ClipModulationState& modulation,
                                                   const engine::clip::ParameterOwner& owner,
                                                   engine::clip::ParameterType param);

// Checks curve, source, then target; the amount is clamped to -10..10. A
// routing onto a modulator's parameter drives every layer; any other takes
// `layer_id`, else the selected layer when the clip has it, else the clip's
// first layer.
struct AddRoutingMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  std::uint64_t source_id = 0;
  engine::clip::ParameterOwner target_owner;
  engine::clip::ParameterType target_param = engine::clip::ParameterType::OscCycles;
  float amount = 0.0f;
  bool invert = false;
  std::optional<engine::clip::RemapCurve> curve;
  std::optional<std::uint64_t> layer_id;
  MutationResult apply(const ControlContext& context) && override;
};

// Addresses the routing by its position in the clip's list; the edit names
// it by id. Fields left out keep the routing's values.
struct UpdateRoutingMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  std::uint64_t index = 0;
  std::optional<float> amount;
  std::optional<bool> invert;
  // none: keep; a none inside: remove the curve.
  std::optional<std::optional<engine::clip::RemapCurve>> curve;
  std::optional<engine::clip::ParameterOwner> target_owner;
  std::optional<engine::clip::ParameterType> target_param;
  MutationResult apply(const ControlContext& context) && override;
};

struct RemoveRoutingMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  std::uint64_t index = 0;
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime::modulation
