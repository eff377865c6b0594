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
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/graph/model/rate_wiring.hpp"
#include "engine/json/value.hpp"
#include "engine/show/tempo.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/dispatch/onboarding.hpp"
#include "runtime/output_group/output_group.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

struct TrackedCommands;

// What a reply shows, rendered from the state that acknowledged the
// request's commands, so it reports what the show thread really did (a
// clamped value, an id the show thread allocated, a node count after an
// edit).
namespace snapshot {
struct Empty {};  // a reply without body
struct Json {
  engine::json::Value value;
};
struct ActiveLayer {
  std::uint64_t layer_id = 0;
};
struct LayerCreated {
  std::optional<std::uint64_t> layer_id;  // none: the clip's last layer
  std::uint64_t clip_id = 0;
};
struct Layers {
  std::uint64_t clip_id = 0;
};
struct LayerConverted {
  std::vector<std::uint64_t> layers_before;  // the clip's layer ids before the conversion
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;  // the converted layer
  bool draw_target = false;    // baked into a drawing layer
  bool replaced = false;       // converted in place
};
struct SelectedClipModulation {};
struct ClipModulation {
  std::uint64_t clip_id = 0;
};
struct CueState {};
struct GroupClip {
  std::uint32_t group_id = 0;
};
struct Bpm {};
struct Fps {};
struct Blackout {};
struct SpeedMultiplier {};
struct TimecodePosition {};
struct ClipSelection {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
};
struct ActiveClip {
  std::uint64_t clip_id = 0;
};
struct GlobalParam {
  engine::GlobalOutputParam param = engine::GlobalOutputParam::Blackout;
};
struct GraphLayer {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
};
struct NodesConnected {
  std::vector<engine::graph::FrameRateWiring> wirings_before;
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
};
struct NodeCount {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
};
struct NodeAdded {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
  std::uint64_t stable_id = 0;
};
struct NodeState {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
  std::uint64_t stable_id = 0;
};
struct Clip {
  std::uint64_t clip_id = 0;
};
struct ProjectSaved {
  std::string path;
  std::uint64_t generation = 0;  // the project generation at submission
};
struct ProjectLoaded {
  std::string path;
  std::uint64_t loaded_clip_count = 0;
};
struct DacArm {
  std::string dac_id;
  bool arm = false;  // arming was requested
};
struct ClipRoutedToDac {
  std::string dac_name;
  std::uint32_t laser_id = 0;
  std::uint32_t group_id = 0;
  std::uint64_t clip_id = 0;
};
}  // namespace snapshot

struct Snapshot {
  using Kind =
      std::variant<snapshot::Empty, snapshot::Json, snapshot::ActiveLayer, snapshot::LayerCreated,
                   snapshot::Layers, snapshot::LayerConverted, snapshot::SelectedClipModulation,
                   snapshot::ClipModulation, snapshot::CueState, snapshot::GroupClip, snapshot::Bpm,
                   snapshot::Fps, snapshot::Blackout, snapshot::SpeedMultiplier, snapshot::TimecodePosition,
                   snapshot::ClipSelection, snapshot::ActiveClip, snapshot::GlobalParam, snapshot::GraphLayer,
                   snapshot::NodesConnected, snapshot::NodeCount, snapshot::NodeAdded, snapshot::NodeState,
                   snapshot::Clip, snapshot::ProjectSaved, snapshot::ProjectLoaded, snapshot::DacArm,
                   snapshot::ClipRoutedToDac>;
  Kind kind;

  // The special members are defined out of line so that the large variant's
  // are not generated in every includer.
  Snapshot();
  template <class K>
  requires(std::is_constructible_v<Kind, K&&> && !std::is_same_v<std::remove_cvref_t<K>, Snapshot>)
      Snapshot(K&& k)
      : kind(std::forward<K>(k)) {}
  Snapshot(const Snapshot&);
  Snapshot(Snapshot&&) noexcept;
  Snapshot& operator=(const Snapshot&);
  Snapshot& operator=(Snapshot&&) noexcept;
  ~Snapshot();

  // The reply: a value, none (no body), or an error.
  std::expected<std::optional<engine::json::Value>, ControlError> render(const PipelineState& state) &&;
};

// Adds "warnings" to a graph reply: the display texts of the layer's
// frame-rate wirings that are not among `known`, in the graph's order; no
// key at all when none is left, or the clip, the layer or its graph is
// missing.
void add_rate_warnings(engine::json::Value& reply, std::span<const engine::clip::Clip> clips,
                       std::uint64_t clip_id, std::uint64_t layer_id,
                       std::span<const engine::graph::FrameRateWiring> known);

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
