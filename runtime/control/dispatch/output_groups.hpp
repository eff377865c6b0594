#pragma once

// Requests on one output group: its opacity and the value of one control of
// one of its effects. The group must be in the newest state, the effect in
// its chain; each sends one command.

#include <cstdint>
#include <string>

#include "runtime/control/dispatch/coerce.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

// Clamped to 0..1; answers {"group_id", "opacity"} with the clamped value.
struct SetGroupOpacityMutation final : Mutation {
  std::uint32_t group_id = 0;
  float opacity = 1.0f;
  SetGroupOpacityMutation(std::uint32_t g, float o) : group_id(g), opacity(o) {}
  MutationResult apply(const ControlContext& context) && override;
};

// "enabled" switches the effect (on from 0.5); other keys name a control,
// whose kind decides which value it takes: a colour, a sync-rate index 0 to
// 10, or a number.
struct SetEffectControlMutation final : Mutation {
  std::uint32_t group_id = 0;
  std::string effect_id;
  std::string key;
  ParamWriteValue value;
  SetEffectControlMutation(std::uint32_t g, std::string e, std::string k, ParamWriteValue v)
      : group_id(g), effect_id(std::move(e)), key(std::move(k)), value(std::move(v)) {}
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
