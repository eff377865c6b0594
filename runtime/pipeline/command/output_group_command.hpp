// OutputGroupCommand: which clip an output group shows, at which opacity, to
// which lasers, through which effects and with which DMX patch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/clip/sync_rate.hpp"
#include "runtime/pipeline/command/box.hpp"

namespace quorvexia::engine::fx {
class EffectInstance;
}  // namespace quorvexia::engine::fx
namespace quorvexia::engine::project {
struct OgDmxConfig;
}  // namespace quorvexia::engine::project

namespace quorvexia::runtime {

struct PipelineCommand;
// An effect's published controls and node graph, as the effect layer sets
// them together.
struct EffectGraphAndControls;

struct OutputGroupCommand {
  // Effects travel boxed: an effect holds its node graph, and the command
  // vocabulary is included far and wide without the graph model.
  using EffectInstance = engine::fx::EffectInstance;

  struct SetGroupClip {
    std::optional<std::uint64_t> clip_id;
    std::uint32_t group = 0;
  };
  struct SetGroupOpacity {
    std::uint32_t group = 0;
    float opacity = 1.0f;
  };
  struct SetFocusedOutputGroup {
    std::optional<std::uint32_t> group;
  };
  struct SetFocusedGroupClip {
    std::uint64_t clip_id = 0;
    std::uint64_t value = 0;
    std::uint32_t group = 0;
  };
  struct ClearFocusedGroupClip {
    std::uint64_t clip_id = 0;
  };
  struct SelectOutputGroup {
    std::optional<std::uint32_t> group;
  };
  struct SelectGroupClip {
    std::uint32_t group = 0;
  };
  struct AddOutputGroup {
    Box<std::vector<EffectInstance>> effects;  // none when empty
    std::uint64_t token = 0;
  };
  struct RemoveOutputGroup {
    std::uint32_t group = 0;
  };
  struct RenameOutputGroup {
    std::string name;
    std::uint32_t group = 0;
  };
  struct AddLaserToGroup {
    std::uint32_t group = 0;
    std::uint32_t laser = 0;
  };
  struct RemoveLaserFromGroup {
    std::uint32_t group = 0;
    std::uint32_t laser = 0;
  };
  struct MoveLaserInGroup {
    std::size_t from = 0;
    std::size_t to = 0;
    std::uint32_t group = 0;
  };
  struct AddEffect {
    Box<EffectInstance> effect;  // never empty
    std::uint32_t group = 0;
  };
  struct RemoveEffect {
    std::size_t slot = 0;
    std::uint32_t group = 0;
  };
  struct MoveEffect {
    std::size_t from = 0;
    std::size_t to = 0;
    std::uint32_t group = 0;
  };
  struct SetEffectEnabled {
    std::size_t slot = 0;
    std::uint32_t group = 0;
    bool enabled = false;
  };
  struct SetEffectRetriggerOnEnable {
    std::size_t slot = 0;
    std::uint32_t group = 0;
    bool flag = false;
  };
  struct SetEffectNameOverride {
    std::optional<std::string> name;
    std::size_t slot = 0;
    std::uint32_t group = 0;
  };
  struct SetEffectExclusiveGroup {
    std::optional<std::string> exclusive_group;
    std::size_t slot = 0;
    std::uint32_t group = 0;
  };
  struct SetEffectGraphAndControls {
    Box<EffectGraphAndControls> content;
    std::uint64_t value = 0;  // the sender's revision of the content; part of the undo merge key
    std::size_t slot = 0;
    std::uint32_t group = 0;
  };
  struct SetEffectControlValue {
    std::string key;
    std::size_t slot = 0;
    std::uint32_t group = 0;
    float value = 0.0f;
  };
  struct SetEffectControlColor {
    std::string key;
    std::size_t slot = 0;
    std::uint32_t group = 0;
    std::array<float, 3> color{};
  };
  struct SetEffectControlColorRgb8 {
    std::string key;
    std::size_t slot = 0;
    std::uint32_t group = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
  };
  struct SetEffectControlSyncRate {
    std::string key;
    std::size_t slot = 0;
    std::uint32_t group = 0;
    engine::clip::SyncRate rate{};
  };
  struct SetGroupDmxPatch {
    Box<engine::project::OgDmxConfig> patch;
    std::uint32_t group = 0;
  };

  using Variant = std::variant<SetGroupClip, SetGroupOpacity, SetFocusedOutputGroup, SetFocusedGroupClip,
                               ClearFocusedGroupClip, SelectOutputGroup, SelectGroupClip, AddOutputGroup,
                               RemoveOutputGroup, RenameOutputGroup, AddLaserToGroup, RemoveLaserFromGroup,
                               MoveLaserInGroup, AddEffect, RemoveEffect, MoveEffect, SetEffectEnabled,
                               SetEffectRetriggerOnEnable, SetEffectNameOverride, SetEffectExclusiveGroup,
                               SetEffectGraphAndControls, SetEffectControlValue, SetEffectControlColor,
                               SetEffectControlColorRgb8, SetEffectControlSyncRate, SetGroupDmxPatch>;
  Variant value;

  OutputGroupCommand(Variant v);
  OutputGroupCommand(OutputGroupCommand&&) noexcept;
  OutputGroupCommand& operator=(OutputGroupCommand&&) noexcept;
  ~OutputGroupCommand();
  std::size_t index() const { return value.index(); }

  // The output group the command names, for the variants that name one.
  std::optional<std::uint32_t> group_id() const;

  PipelineCommand into_ui() &&;
  PipelineCommand into_ui_gesture(std::uint64_t gesture) &&;
};

namespace output_group_command_index {
inline constexpr std::size_t kSetGroupClip = 0;
inline constexpr std::size_t kAddOutputGroup = 7;
inline constexpr std::size_t kRemoveOutputGroup = 8;
inline constexpr std::size_t kMoveLaserInGroup = 12;
inline constexpr std::size_t kAddEffect = 13;
inline constexpr std::size_t kSetGroupDmxPatch = 25;
}  // namespace output_group_command_index

}  // namespace quorvexia::runtime
