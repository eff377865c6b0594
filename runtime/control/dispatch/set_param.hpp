#pragma once

// Setting one parameter by id: the reset value of a parameter, and the
// request that turns a coerced value into a change of the live show — a clip
// edit tried on a copy and sent with its own token, pipeline commands, or
// one of the output-group, tempo or global-parameter requests. Values are
// clamped or wrapped here, where they are applied.
//
// Thread ownership: the host thread; reads only the newest published state.

#include <expected>

#include "runtime/control/dispatch/coerce.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/control/param_id/param_id.hpp"

namespace quorvexia::runtime {

struct PipelineState;

// The value a reset writes: the parameter's default, or a refusal for texts,
// colours, events and an effect's enable switch.
std::expected<ParamWriteValue, ControlError> reset_write(const PipelineState& state, const ParamId& id);

struct SetParamByIdMutation final : Mutation {
  ParamWriteValue value;
  ParamId id;
  SetParamByIdMutation(ParamWriteValue v, ParamId i) : value(std::move(v)), id(std::move(i)) {}
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
