// CueCommand (cue playback and the cue document) and CueEdit (the GUI's edits
// of cue items and the active cue list).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/show/automation.hpp"
#include "engine/show/cue.hpp"
#include "engine/show/transition.hpp"
#include "runtime/pipeline/command/box.hpp"

namespace quorvexia::engine {
struct CueState;
}  // namespace quorvexia::engine

namespace quorvexia::runtime {

struct PipelineCommand;
// The cue manager's patch records, built by the control API.
struct CueListPatch;
struct CueItemPatch;

// The fields of one cue that an add or update sets; absent ones stay.
struct CueItemSettings {
  std::optional<float> duration;
  std::optional<bool> hold;
  std::optional<float> fade_in;
  std::optional<float> fade_out;
  std::optional<std::string> name;
  std::optional<std::size_t> position;  // updates only: the cue's new place in the list
};

struct CueCommand {
  struct Play {
    std::optional<std::size_t> from;
  };
  struct Pause {};
  struct Stop {};
  struct Next {};
  struct Previous {};
  struct GoTo {
    std::size_t index = 0;
  };
  struct SelectList {
    std::optional<std::uint64_t> list_id;
  };
  struct SelectListHardCut {
    std::optional<std::uint64_t> list_id;
  };
  struct ReplaceState {
    Box<engine::CueState> state;
  };
  struct AddList {
    std::uint64_t token = 0;
    std::string name;
  };
  struct AddItem {
    std::uint64_t list_id = 0;
    std::uint64_t token = 0;
    CueItemSettings settings;
  };
  struct UpdateListSettings {
    std::uint64_t list_id = 0;
    std::optional<std::string> name;
    std::optional<bool> loop_enabled;
    std::optional<float> default_duration;
    std::optional<float> default_fade_in;
    std::optional<float> default_fade_out;
  };
  struct UpdateItem {
    std::uint64_t list_id = 0;
    std::uint64_t item_id = 0;
    CueItemSettings settings;
  };
  struct CreateList {
    std::uint64_t token = 0;
    Box<CueListPatch> patch;
  };
  struct CreateItem {
    std::uint64_t list_id = 0;
    std::uint64_t token = 0;
    Box<CueItemPatch> patch;
  };
  struct PatchList {
    std::uint64_t list_id = 0;
    Box<CueListPatch> patch;
  };
  struct PatchItem {
    std::uint64_t list_id = 0;
    std::uint64_t item_id = 0;
    Box<CueItemPatch> patch;
  };
  struct RemoveItem {
    std::uint64_t list_id = 0;
    std::uint64_t item_id = 0;
  };

  using Variant = std::variant<Play, Pause, Stop, Next, Previous, GoTo, SelectList, SelectListHardCut,
                               ReplaceState, AddList, AddItem, UpdateListSettings, UpdateItem, CreateList,
                               CreateItem, PatchList, PatchItem, RemoveItem>;
  Variant value;

  CueCommand(Variant v);
  CueCommand(CueCommand&&) noexcept;
  CueCommand& operator=(CueCommand&&) noexcept;
  ~CueCommand();
  std::size_t index() const { return value.index(); }
};

namespace cue_command_index {
inline constexpr std::size_t kSelectList = 6;
inline constexpr std::size_t kReplaceState = 8;
inline constexpr std::size_t kRemoveItem = 17;
}  // namespace cue_command_index

struct CueEdit {
  struct AddCue {};
  struct RemoveCue {
    std::size_t index = 0;
  };
  struct ReorderCue {
    std::size_t from = 0;
    std::size_t to = 0;
  };
  struct SetOutputGroupClip {
    std::size_t index = 0;
    std::uint32_t group = 0;
    std::optional<std::uint64_t> clip_id;
  };
  struct SetOutputGroupClear {
    std::size_t index = 0;
    std::uint32_t group = 0;
    bool clear = true;
  };
  // Times are seconds or beats by the list's mode; none: the list's default.
  struct SetCueDuration {
    std::size_t index = 0;
    std::optional<float> seconds;
  };
  struct SetCueHold {
    std::size_t index = 0;
    bool hold = false;
  };
  struct SetCueFadeIn {
    std::size_t index = 0;
    std::optional<float> seconds;
  };
  struct SetCueFadeOut {
    std::size_t index = 0;
    std::optional<float> seconds;
  };
  struct SetCueTransition {
    std::size_t index = 0;
    std::optional<engine::ClipTransition> transition;
  };
  struct SetCueOverride {
    std::size_t index = 0;
    engine::AutomationTarget target{};
    float value = 0.0f;
  };
  struct SetCueOverrideColor {
    std::size_t index = 0;
    engine::AutomationTarget target{};
    std::array<float, 3> color{};
  };
  struct RemoveCueOverride {
    std::size_t index = 0;
    engine::AutomationTarget target{};
  };
  struct SetDefaultDuration {
    std::optional<float> value;
  };
  struct SetDefaultFadeIn {
    std::optional<float> value;
  };
  struct SetDefaultFadeOut {
    std::optional<float> value;
  };
  struct SetDefaultTransition {
    std::optional<engine::ClipTransition> transition;  // none leaves the list's as it is
  };
  struct SetDurationMode {
    engine::CueDurationMode mode = engine::CueDurationMode::Seconds;
  };
  struct ToggleLoop {};
  struct SetLoop {
    bool on = false;
  };
  struct AddCueList {
    std::string name;
  };
  struct RemoveCueList {
    std::uint64_t list_id = 0;
  };
  struct RenameCueList {
    std::uint64_t list_id = 0;
    std::string name;
  };

  using Variant = std::variant<AddCue, RemoveCue, ReorderCue, SetOutputGroupClip, SetOutputGroupClear,
                               SetCueDuration, SetCueHold, SetCueFadeIn, SetCueFadeOut, SetCueTransition,
                               SetCueOverride, SetCueOverrideColor, RemoveCueOverride, SetDefaultDuration,
                               SetDefaultFadeIn, SetDefaultFadeOut, SetDefaultTransition, SetDurationMode,
                               ToggleLoop, SetLoop, AddCueList, RemoveCueList, RenameCueList>;
  Variant value;

  CueEdit(Variant v);
  CueEdit(CueEdit&&) noexcept;
  CueEdit& operator=(CueEdit&&) noexcept;
  ~CueEdit();
  std::size_t index() const { return value.index(); }

  PipelineCommand into_ui() &&;
  PipelineCommand into_ui_gesture(std::uint64_t gesture) &&;
};

}  // namespace quorvexia::runtime
