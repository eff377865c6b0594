#pragma once

// Requests that change show-wide settings: the tempo, a tap of the tap-tempo
// clock and the show frame rate. Each sends one control command and answers
// with what the acknowledging state holds (the show thread clamps).

#include <cstdint>

#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

struct SetBpmMutation final : Mutation {
  float bpm = 120.0f;
  explicit SetBpmMutation(float b) : bpm(b) {}
  MutationResult apply(const ControlContext& context) && override;
};

struct SetFpsMutation final : Mutation {
  std::uint32_t fps = 60;
  explicit SetFpsMutation(std::uint32_t f) : fps(f) {}
  MutationResult apply(const ControlContext& context) && override;
};

struct TapTempoMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

// A global output parameter from a normalised value (clamped to 0..1), sent
// as the controllers send it.
struct SetGlobalParamMutation final : Mutation {
  engine::GlobalOutputParam param = engine::GlobalOutputParam::Blackout;
  float value = 0.0f;
  SetGlobalParamMutation(engine::GlobalOutputParam p, float v) : param(p), value(v) {}
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
