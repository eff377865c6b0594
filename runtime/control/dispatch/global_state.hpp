#pragma once

// Requests that change show-wide settings: the tempo, a tap of the tap-tempo
// clock and a beat re-sync, the show frame rate, the internal timecode
// transport, a global output parameter, and the reset of the GUI's
// onboarding hints. Each sends its control commands and answers with what
// the acknowledging state holds (the show thread clamps).

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/json/fwd.hpp"

#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

// A BPM that is not a finite number fails "bpm must be finite" and sends
// nothing; a finite one is clamped by the show thread.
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

// Restarts the beat phase (the show thread ignores it while the timeline
// drives the tempo).
struct ResyncBpmMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

struct TimecodePlayMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

struct TimecodePauseMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

// Stops the transport, then seeks it to frame 0 at the state's timecode
// rate: two commands, settled when both are acknowledged.
struct TimecodeStopRewindMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

struct TimecodeSetLoopMutation final : Mutation {
  bool enabled = false;
  explicit TimecodeSetLoopMutation(bool e) : enabled(e) {}
  MutationResult apply(const ControlContext& context) && override;
};

// Seeks to the frame, limited to the timeline's end frame, or without one to
// the last frame of a day at the state's timecode rate.
struct TimecodeSeekFrameMutation final : Mutation {
  std::uint64_t frame = 0;
  explicit TimecodeSeekFrameMutation(std::uint64_t f) : frame(f) {}
  MutationResult apply(const ControlContext& context) && override;
};

// The onboarding items a reset names; its route reads a JSON array of the
// names.
enum class ResetOnboardingScope : std::uint8_t {
  All,
  Welcome,
  Agreement,
  AssignOutputHint,
  MissingLaserHint,
  ModulationDragHint,
  LaserReceiverHint,
  NodeGraphTour,
  LaserSetupTour,
  Shape3dTour,
  EffectsTour,
  LibraryTour,
  TimelineTour,
};
inline constexpr std::array<std::string_view, 13> kResetOnboardingScopeNames = {
    "all",
    "welcome",
    "agreement",
    "assign_output_hint",
    "missing_laser_hint",
    "modulation_drag_hint",
    "laser_receiver_hint",
    "node_graph_tour",
    "laser_setup_tour",
    "shape_3d_tour",
    "effects_tour",
    "library_tour",
    "timeline_tour",
};
std::expected<void, engine::json::Error> read_json(engine::json::Reader& r, engine::json::Node v,
                                                   ResetOnboardingScope& out);
void write_json(engine::json::Writer& w, ResetOnboardingScope scope);

// Answers with the flags to reset, sending nothing: none listed, or "all"
// among them, resets every item; otherwise each listed item.
struct ResetOnboardingMutation final : Mutation {
  std::vector<ResetOnboardingScope> scopes;
  explicit ResetOnboardingMutation(std::vector<ResetOnboardingScope> s) : scopes(std::move(s)) {}
  MutationResult apply(const ControlContext& context) && override;
};

// A global output parameter from a normalised value (clamped to 0..1), sent
// as the controllers send it; a value that is not a finite number fails
// "value is not a finite number" and sends nothing.
struct SetGlobalParamMutation final : Mutation {
  engine::GlobalOutputParam param = engine::GlobalOutputParam::Blackout;
  float value = 0.0f;
  SetGlobalParamMutation(engine::GlobalOutputParam p, float v) : param(p), value(v) {}
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
