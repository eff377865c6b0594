#pragma once

// The seam every control-API request goes through: a request record (a
// Mutation) checks itself against the newest published state, held by a
// ControlContext, and answers with a MutationOutcome — a reply now, or the
// commands the show thread is to apply with a description of the reply
// (a Snapshot) rendered from the state that acknowledged them, or one command
// with a poller. A request never changes the show itself; its commands leave
// only inside its outcome, and the transport sends them.
//
// Thread ownership: the host thread (the GUI thread or the headless loop);
// everything here only reads the immutable published state.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/json/value.hpp"
#include "engine/show/tempo.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/output_group/output_group.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/state.hpp"

namespace quorvexia::runtime {

struct TrackedCommands;

// What a reply shows, rendered from the state that acknowledged the
// request's commands, so it reports what the show thread really did.
namespace snapshot {
struct Empty {};  // a reply without body
struct Json {
  engine::json::Value value;
};
struct Bpm {};
struct Fps {};
struct GlobalParam {
  engine::GlobalOutputParam param = engine::GlobalOutputParam::Blackout;
};
}  // namespace snapshot

struct Snapshot {
  std::variant<snapshot::Empty, snapshot::Json, snapshot::Bpm, snapshot::Fps, snapshot::GlobalParam> kind;

  // The reply: a value, none (no body), or an error.
  std::expected<std::optional<engine::json::Value>, ControlError> render(const PipelineState& state) &&;
};

// A poller's answer for one newer state.
namespace poll {
struct NotYet {};
struct Settled {
  std::optional<engine::json::Value> reply;  // none: a reply without body
};
struct Failed {
  ControlError error;
};
}  // namespace poll
using PollAnswer = std::variant<poll::NotYet, poll::Settled, poll::Failed>;
// Called with each newer state until it first answers settled or failed.
using Poller = std::move_only_function<PollAnswer(const PipelineState&)>;

// Which onboarding hints and tours the GUI shows again.
struct ResetOnboardingFlags {
  bool welcome = false;
  bool agreement = false;
  bool assign_output_hint = false;
  bool missing_laser_hint = false;
  bool modulation_drag_hint = false;
  bool laser_receiver_hint = false;
  bool node_graph_tour = false;
  bool laser_setup_tour = false;
  bool shape_3d_tour = false;
  bool effects_tour = false;
  bool library_tour = false;
  bool timeline_tour = false;
  friend bool operator==(const ResetOnboardingFlags&, const ResetOnboardingFlags&) = default;
};

namespace outcome {
struct Immediate {
  engine::json::Value value;
};
// Sent in order, each tracked; the snapshot is rendered once all are
// acknowledged without error.
struct Commands {
  std::vector<PipelineCommand> commands;
  Snapshot snapshot;
};
// Sent tracked; once acknowledged the poller is asked with each newer state.
struct Poll {
  PipelineCommand command;
  Poller poller;
};
struct SaveProject {
  std::string path;
};
struct Unsupported {};
struct ResetOnboarding {
  ResetOnboardingFlags flags;
};
}  // namespace outcome

struct MutationOutcome {
  std::variant<outcome::Immediate, outcome::Commands, outcome::Poll, outcome::SaveProject,
               outcome::Unsupported, outcome::ResetOnboarding>
      value;

  template <class O>
  requires std::is_constructible_v<decltype(value), O&&> MutationOutcome(O&& o) : value(std::forward<O>(o)) {}
  MutationOutcome(MutationOutcome&&) noexcept;
  MutationOutcome& operator=(MutationOutcome&&) noexcept;
  ~MutationOutcome();
};

using MutationResult = std::expected<MutationOutcome, ControlError>;

// The context of one apply call: the newest state the host holds and the
// GUI's last frame-update and panel-render times in microseconds (0 where no
// GUI measured them). It owns nothing.
struct ControlContext {
  const PipelineState& state;
  const std::array<double, 2>& ui_timings;

  // "clip {id} not found"
  std::expected<const engine::clip::Clip*, ControlError> require_clip(std::uint64_t id) const;
  // The named clip, or the selected one: "no clip selected".
  std::expected<const engine::clip::Clip*, ControlError> require_target_clip(
      std::optional<std::uint64_t> id) const;
  // "layer {} not found in active clip {}" / "... in clip {}";
  // "layer {} is not a node graph layer".
  std::expected<const engine::graph::NodeGraph*, ControlError> require_graph_layer(
      const engine::clip::Clip& clip, std::uint64_t layer_id) const;
  // "output group {id} not found"
  std::expected<const output_group::OutputGroup*, ControlError> require_output_group(std::uint32_t id) const;

  // The clips of the project snapshot.
  std::span<const engine::clip::Clip> clips() const;

  // Gives each command a token and wraps it for tracking, in list order;
  // reads nothing of the context (declared in acknowledgement.hpp).
  static TrackedCommands track_commands(std::vector<PipelineCommand> commands);
  static TrackedCommands track_commands(PipelineCommand command);
};

// A request record: consumed by apply.
class Mutation {
 public:
  virtual ~Mutation() = default;
  virtual MutationResult apply(const ControlContext& context) && = 0;
};

// The graph of a layer of a clip; none when either is missing or the layer
// holds no graph.
const engine::graph::NodeGraph* clip_graph(std::span<const engine::clip::Clip> clips, std::uint64_t clip_id,
                                           std::uint64_t layer_id);

// A JSON object with its keys in ascending byte order, as every reply writes
// them.
engine::json::Value sorted_object(engine::json::Object members);

}  // namespace quorvexia::runtime
