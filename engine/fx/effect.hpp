// The effects an output group runs over the frames it routes: a chain of
// effect instances, each a node graph whose FxInput node receives the frame,
// with the controls it publishes (named handles on chosen node inputs that
// the rack, controllers, automation and the control API turn).
//
// An effect's graph sits behind accessors so that every change is seen:
// each edit gives the graph a new revision, from one process-wide counter,
// and evaluation keeps the compiled graph until the revision moves. Changes
// of input defaults alone move only the defaults revision, which refreshes
// the compiled graph in place instead of compiling it again.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/clip/sync_rate.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::fx {

using Rgb = std::array<float, 3>;

// The key that addresses an effect's on/off flag; never a published control.
inline constexpr std::string_view kEnabledKey = "enabled";

// What a control drives and how its value is bounded. Floats compare with
// IEEE equality, so a NaN never equals anything. (The kinds are declared
// outside ControlKind so that their member defaults are usable inside it.)
struct ScalarControl {
  float min = 0.0f;
  float max = 1.0f;
  float default_value = 0.0f;  // JSON "default"
  friend bool operator==(const ScalarControl&, const ScalarControl&) = default;
};
struct ColorControl {
  Rgb default_value{1.0f, 1.0f, 1.0f};
  friend bool operator==(const ColorControl&, const ColorControl&) = default;
};
struct SwitchControl {
  bool default_value = false;
  friend bool operator==(const SwitchControl&, const SwitchControl&) = default;
};
// Drives the sync rate of a Phasor node instead of an input.
struct SyncRateControl {
  clip::SyncRate default_value = clip::SyncRate::Bpm;
  friend bool operator==(const SyncRateControl&, const SyncRateControl&) = default;
};

struct ControlKind {
  using Scalar = ScalarControl;
  using Color = ColorControl;
  using Switch = SwitchControl;
  using SyncRate = SyncRateControl;

  std::variant<Scalar, Color, Switch, SyncRate> value;

  template <class K>
  const K* get_if() const {
    return std::get_if<K>(&value);
  }
  friend bool operator==(const ControlKind&, const ControlKind&) = default;
};

// One published control. Its value is not stored here: it lives in the
// effect graph's node input (or the phasor's sync rate) that it names.
struct EffectControl {
  std::string key;  // unique within the effect
  std::string name;
  std::uint64_t node_stable_id = 0;
  std::string input_key;  // empty for a sync-rate control
  ControlKind kind;

  static EffectControl new_scalar(std::string_view key, std::string_view name, std::uint64_t node_stable_id,
                                  std::string_view input_key, float min, float max, float default_value);
  static EffectControl new_switch(std::string_view key, std::string_view name, std::uint64_t node_stable_id,
                                  std::string_view input_key, bool default_value);
  static EffectControl new_color(std::string_view key, std::string_view name, std::uint64_t node_stable_id,
                                 std::string_view input_key, Rgb default_value);
  static EffectControl new_sync_rate(std::string_view key, std::string_view name,
                                     std::uint64_t node_stable_id, clip::SyncRate default_value);

  friend bool operator==(const EffectControl&, const EffectControl&) = default;
};

// Whether a control still fits `graph`: its node exists; a sync-rate
// control's node is a Phasor; any other control's node has an input under
// `input_key` whose port takes the control (a scalar port takes scalar and
// switch controls, a colour port colour controls, a frame port none).
bool control_fits(const EffectControl& control, const graph::NodeGraph& graph);
// The controls that fit `graph`, in their order.
std::vector<EffectControl> fitting_controls(const std::vector<EffectControl>& controls,
                                            const graph::NodeGraph& graph);

class EffectInstance {
 public:
  std::string id;  // keys the effect's evaluators and addresses it from control targets
  std::optional<std::string> source_preset;
  bool enabled = true;
  bool retrigger_on_enable = false;
  std::optional<std::string> exclusive_group;
  std::optional<std::string> name_override;
  std::string name;
  std::vector<EffectControl> controls;  // in display order

  EffectInstance();
  // A copy shares the graph's node storage and keeps its revisions (the
  // same graph); an edit of either copy then gives that copy new ones.
  EffectInstance(const EffectInstance&);
  EffectInstance(EffectInstance&&) noexcept;
  EffectInstance& operator=(const EffectInstance&);
  EffectInstance& operator=(EffectInstance&&) noexcept;
  ~EffectInstance();

  const graph::NodeGraph& graph() const { return graph_; }
  // Any change of the graph; gives it a new revision.
  graph::NodeGraph& edit_graph();
  void set_graph(graph::NodeGraph graph);
  // Sets one input's stored default (NodeGraph::set_input_default_keyed);
  // moves only the defaults revision.
  std::expected<void, graph::GraphError> set_input_default(std::uint64_t stable_id, std::string_view key,
                                                           float value);

  // Moves whenever the graph changes in any way but its input defaults.
  std::uint64_t graph_revision() const { return graph_revision_; }
  // Moves whenever an input default changes through set_input_default.
  std::uint64_t defaults_revision() const { return defaults_revision_; }

  // The first control with this key, byte for byte.
  const EffectControl* control(std::string_view key) const;

  // Every field but the revisions; graphs by nodes and output id.
  friend bool operator==(const EffectInstance& a, const EffectInstance& b);

 private:
  graph::NodeGraph graph_;
  std::uint64_t graph_revision_ = 0;
  std::uint64_t defaults_revision_ = 0;
};

// An output group's effects in processing order, and the default presets the
// user removed from it (never added back).
struct EffectChain {
  std::vector<EffectInstance> effects;
  std::vector<std::string> removed_default_effect_presets;

  // Whether any effect is switched on.
  bool has_enabled_effects() const;
  const EffectInstance* find(std::string_view effect_id) const;
  EffectInstance* find(std::string_view effect_id);

  friend bool operator==(const EffectChain&, const EffectChain&) = default;
};

// The effect chains of a project, by output group id (the project file's
// "group_effects", an object keyed by the id in decimal).
using GroupEffects = std::map<std::uint32_t, EffectChain>;

// ---- JSON form (effect_json.cpp) ----
// EffectChain {"effects", "removed_default_effect_presets" (only when not
// empty)}; EffectInstance {"id", "source_preset" (null when absent),
// "enabled", "retrigger_on_enable", "exclusive_group" and "name_override"
// (only when present), "name", "graph", "controls"}; EffectControl {"key",
// "name", "node_stable_id", "input_key", "kind"}; ControlKind {"scalar":
// {"min", "max", "default"}} | {"color": {"default"}} | {"switch":
// {"default"}} | {"sync_rate": {"default"}}. A control keyed "enabled" is
// dropped when read.
QV_JSON_DECLARE(ControlKind);
QV_JSON_DECLARE(EffectControl);
QV_JSON_DECLARE(EffectInstance);
QV_JSON_DECLARE(EffectChain);

// The reader of an effect's "controls": every element must read, then the
// controls keyed "enabled" are dropped.
json::Status deserialize_controls(json::Reader& r, json::Node v, std::vector<EffectControl>& out);

}  // namespace quorvexia::engine::fx
