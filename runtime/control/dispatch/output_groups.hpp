#pragma once

// Requests on output groups and their effect chains: create, delete and
// change a group (name, lasers, laser order), its clip and opacity, and add,
// delete, move, switch, rename, regroup and steer its effects. The group
// must be in the newest state, a named effect in its chain (the first with
// that id); every check runs before any command is sent. Effect positions
// sent are 0-based slots of the newest state's chain; the requests take
// 1-based positions.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/control/dispatch/coerce.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::engine::fx {
class EffectPresets;
}  // namespace quorvexia::engine::fx

namespace quorvexia::runtime {

// A new group without effects; answers {"group_id"} once the state lists
// the group made for its creation token. A group the show thread cannot
// make never shows up: the transport's settlement time limit answers then.
struct AddOutputGroupMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

// Answers {"deleted": group id}.
struct RemoveOutputGroupMutation final : Mutation {
  std::uint32_t group_id = 0;
  explicit RemoveOutputGroupMutation(std::uint32_t g) : group_id(g) {}
  MutationResult apply(const ControlContext& context) && override;
};

// Each given field becomes one command, in the order rename, add, remove,
// move; the move's 1-based positions are checked against the laser list
// the add and the remove leave. No body (the caller answers with its view).
struct UpdateOutputGroupMutation final : Mutation {
  struct Move {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
  };
  std::uint32_t group_id = 0;
  std::optional<std::string> name;  // sent trimmed of white space
  std::optional<std::uint32_t> add_laser;
  std::optional<std::uint32_t> remove_laser;
  std::optional<Move> move_laser;
  explicit UpdateOutputGroupMutation(std::uint32_t g) : group_id(g) {}
  MutationResult apply(const ControlContext& context) && override;
};

// No clip: the group plays none. Answers {"group_id", "clip_id"} from the
// state that acknowledged it.
struct SetGroupClipMutation final : Mutation {
  std::uint32_t group_id = 0;
  std::optional<std::uint64_t> clip_id;
  SetGroupClipMutation(std::uint32_t g, std::optional<std::uint64_t> c) : group_id(g), clip_id(c) {}
  MutationResult apply(const ControlContext& context) && override;
};

// An effect made from a preset of the library, which keeps its presets
// loaded off this thread: the request reads no file. No body.
struct AddEffectMutation final : Mutation {
  std::uint32_t group_id = 0;
  std::string preset_id;
  std::shared_ptr<const engine::fx::EffectPresets> presets;
  AddEffectMutation(std::uint32_t g, std::string p, std::shared_ptr<const engine::fx::EffectPresets> library)
      : group_id(g), preset_id(std::move(p)), presets(std::move(library)) {}
  MutationResult apply(const ControlContext& context) && override;
};

// Answers {"deleted": effect id}.
struct RemoveEffectMutation final : Mutation {
  std::uint32_t group_id = 0;
  std::string effect_id;
  RemoveEffectMutation(std::uint32_t g, std::string e) : group_id(g), effect_id(std::move(e)) {}
  MutationResult apply(const ControlContext& context) && override;
};

// `to_index` is 1-based within the chain. No body.
struct MoveEffectMutation final : Mutation {
  std::uint32_t group_id = 0;
  std::string effect_id;
  std::uint64_t to_index = 0;
  MoveEffectMutation(std::uint32_t g, std::string e, std::uint64_t to)
      : group_id(g), effect_id(std::move(e)), to_index(to) {}
  MutationResult apply(const ControlContext& context) && override;
};

// No body.
struct SetEffectEnabledMutation final : Mutation {
  std::uint32_t group_id = 0;
  std::string effect_id;
  bool enabled = false;
  SetEffectEnabledMutation(std::uint32_t g, std::string e, bool on)
      : group_id(g), effect_id(std::move(e)), enabled(on) {}
  MutationResult apply(const ControlContext& context) && override;
};

// None clears the override. No body.
struct SetEffectNameOverrideMutation final : Mutation {
  std::uint32_t group_id = 0;
  std::string effect_id;
  std::optional<std::string> name_override;
  SetEffectNameOverrideMutation(std::uint32_t g, std::string e, std::optional<std::string> name)
      : group_id(g), effect_id(std::move(e)), name_override(std::move(name)) {}
  MutationResult apply(const ControlContext& context) && override;
};

// None clears the exclusive group. No body.
struct SetEffectExclusiveGroupMutation final : Mutation {
  std::uint32_t group_id = 0;
  std::string effect_id;
  std::optional<std::string> exclusive_group;
  SetEffectExclusiveGroupMutation(std::uint32_t g, std::string e, std::optional<std::string> x)
      : group_id(g), effect_id(std::move(e)), exclusive_group(std::move(x)) {}
  MutationResult apply(const ControlContext& context) && override;
};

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
