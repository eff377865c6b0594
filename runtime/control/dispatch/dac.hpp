#pragma once

// Requests on DACs by name: arm or disarm one DAC, arm every connected DAC
// that drives a laser, disarm every armed DAC, and route a clip to the
// output group of the laser bound to a DAC. Each checks itself against the
// newest state and sends output commands; arming answers from the state
// that acknowledged the command, so a DAC that did not arm is reported.

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::engine::laser {
struct Laser;
}  // namespace quorvexia::engine::laser

namespace quorvexia::runtime {

// The given name when a listed DAC has exactly that name ("dac '{}' not
// found" otherwise); without a name, the first connected DAC that is not
// virtual, else the first that is not virtual ("no DAC available").
std::expected<std::string, ControlError> resolve_dac_name(const PipelineState& state,
                                                          const std::optional<std::string>& dac);

// Whether the laser's DAC is armed as the state publishes it.
bool effective_armed(const PipelineState& state, const engine::laser::Laser& laser);

struct ArmDacMutation final : Mutation {
  std::optional<std::string> dac;
  explicit ArmDacMutation(std::optional<std::string> d = std::nullopt) : dac(std::move(d)) {}
  MutationResult apply(const ControlContext& context) && override;
};

struct DisarmDacMutation final : Mutation {
  std::optional<std::string> dac;
  explicit DisarmDacMutation(std::optional<std::string> d = std::nullopt) : dac(std::move(d)) {}
  MutationResult apply(const ControlContext& context) && override;
};

// Each connected DAC that at least one laser names, once; no body.
struct ArmAllDacsMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

// Each DAC the arming states list as armed; no body.
struct DisarmAllDacsMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

// The clip (else the selected one) goes to the first output group holding
// the first laser bound to the DAC.
struct RouteClipToDacMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  std::optional<std::string> dac_name;
  RouteClipToDacMutation(std::optional<std::uint64_t> c, std::optional<std::string> d)
      : clip_id(c), dac_name(std::move(d)) {}
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
