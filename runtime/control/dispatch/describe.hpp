#pragma once

// Parameter descriptions by id: what a parameter is and what value it has
// now, as the web API's parameter routes, the WebSocket protocol and the
// parameter listing show it — {"id", "type", "value", ...} with keys in byte
// order. Reading never changes the show: everything comes from the state the
// caller passes.
//
// Thread ownership: pure functions of the state passed; any thread.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/param_id/param_id.hpp"
#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime {

// What descriptions read of the newest published state.
struct ParameterState {
  std::span<const engine::clip::Clip> clips;
  std::span<const output_group::OutputGroup> output_groups;
  bool blackout = false;
  float speed = 1.0f;
  float bpm = 120.0f;
  std::uint32_t fps = 60;
};

// The fixed ranges of the parameters that are no parameter types.
engine::clip::ParameterMetadata macro_metadata();
engine::clip::ParameterMetadata group_opacity_metadata();
engine::clip::ParameterMetadata output_speed_metadata();
engine::clip::ParameterMetadata bpm_metadata();
engine::clip::ParameterMetadata fps_metadata();
// Whether a component or modulator parameter is described as "integer".
bool is_integer_parameter(engine::clip::ParameterType t);

engine::json::Value range_object(std::string_view id, const engine::clip::ParameterMetadata& meta,
                                 bool integer, float value);
engine::json::Value bool_object(std::string_view id, bool value);
engine::json::Value choice_object(std::string_view id, ChoiceParam choice, std::uint64_t index);
engine::json::Value color_object(std::string_view id, std::array<std::uint8_t, 3> rgb);
engine::json::Value string_object(std::string_view id, std::string_view value);
engine::json::Value event_object(std::string_view id);

std::expected<const engine::fx::EffectInstance*, ControlError> resolve_effect(
    std::span<const output_group::OutputGroup> groups, std::uint32_t group, std::string_view effect);
std::expected<engine::json::Value, ControlError> group_fx_object(std::string_view id,
                                                                 const engine::fx::EffectInstance& effect,
                                                                 std::string_view key);
std::expected<engine::json::Value, ControlError> parameter_object(const ParameterState& state,
                                                                  const ParamId& id);

}  // namespace quorvexia::runtime
