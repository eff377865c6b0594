#pragma once

// ControlTarget: the one thing an external control drives — a MIDI knob, an
// OSC address, a DMX channel or a learned control. Targets address things by
// position (layer, output group, effect slot, clip cell, macro, cue) or by
// role (the selected clip, the selected group), never by stable id, so a
// mapping keeps working when the user selects something else. Positions are
// zero-based. A target is a plain value that owns its key texts.
//
// Thread ownership: plain values; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/clip/modulation/parameter.hpp"
#include "engine/clip/sync_rate.hpp"
#include "engine/json/fwd.hpp"
#include "engine/show/tempo.hpp"

namespace quorvexia::runtime {

using engine::GlobalOutputParam;
using engine::clip::ModulationTarget;
using engine::clip::SyncRate;

enum class LayerParam : std::uint8_t { Select, Opacity, Visible };
enum class OutputGroupParam : std::uint8_t { Send, Clear, Opacity, Select, SelectClip };
enum class FxPresetShort : std::uint8_t { Colorize, Strobe, Chase, ScalePulse, Flash, Rotation };
enum class BpmParam : std::uint8_t { Value, Tap, Resync };
enum class TimecodeParam : std::uint8_t { PlayPause, Stop, Seek, SkipBack, SkipForward, LoopClip, Mute };
enum class BankShiftDirection : std::uint8_t { Up, Down, Left, Right };
enum class BankShiftAxis : std::uint8_t { Horizontal, Vertical };

// Reads the preset segment of OSC addresses and DMX assignments: ASCII
// letters folded to lower case, nothing trimmed; "scalepulse" and
// "scale_pulse" both name ScalePulse.
std::optional<FxPresetShort> parse_fx_preset_short(std::string_view text);
// The id of the built-in effect preset ("builtin-fx-strobe").
std::string_view preset_id(FxPresetShort p);

// A cue-list action; `cue` is the zero-based cue of GoTo and ignored otherwise.
enum class CueAction : std::uint8_t { PlayPause, Stop, Next, Previous, ToggleLoop, GoTo };
struct CueParam {
  CueAction action = CueAction::PlayPause;
  std::uint64_t cue = 0;

  static CueParam go_to(std::uint64_t cue) { return CueParam{CueAction::GoTo, cue}; }
  friend bool operator==(const CueParam& a, const CueParam& b) {
    return a.action == b.action && (a.action != CueAction::GoTo || a.cue == b.cue);
  }
};

// A control of the effect in a slot of a group's chain; the key is compared
// byte for byte.
struct FxParam {
  std::uint64_t slot = 0;
  std::string key;
  friend bool operator==(const FxParam&, const FxParam&) = default;
};

// A control of the group's effect made from a built-in preset.
struct FxPresetParam {
  FxPresetShort preset = FxPresetShort::Colorize;
  std::string key;
  friend bool operator==(const FxPresetParam&, const FxPresetParam&) = default;
};

// A stored value recalled into an effect control: a sync rate or a colour.
enum class FxRecallKind : std::uint8_t { SyncRate, Color };
struct FxRecallValue {
  FxRecallKind kind = FxRecallKind::SyncRate;
  SyncRate rate = SyncRate::Bpm;
  std::array<std::uint8_t, 3> color{};

  static FxRecallValue sync_rate(SyncRate r) { return FxRecallValue{FxRecallKind::SyncRate, r, {}}; }
  static FxRecallValue rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return FxRecallValue{FxRecallKind::Color, SyncRate::Bpm, {r, g, b}};
  }
  friend bool operator==(const FxRecallValue& a, const FxRecallValue& b) {
    if (a.kind != b.kind) return false;
    return a.kind == FxRecallKind::SyncRate ? a.rate == b.rate : a.color == b.color;
  }
};

struct FxRecall {
  std::uint64_t slot = 0;
  std::string key;
  FxRecallValue value;
  friend bool operator==(const FxRecall&, const FxRecall&) = default;
};

// The switch parameters of a clip: a controller press flips them.
bool is_toggle_parameter(engine::clip::ParameterType p);

namespace target {
struct SelectedClip {
  ModulationTarget target;
  friend bool operator==(const SelectedClip&, const SelectedClip&) = default;
};
struct SelectedClipLayer {
  std::uint64_t layer = 0;
  ModulationTarget target;
  friend bool operator==(const SelectedClipLayer&, const SelectedClipLayer&) = default;
};
struct ClipLayer {
  std::uint64_t layer = 0;
  LayerParam param = LayerParam::Select;
  friend bool operator==(const ClipLayer&, const ClipLayer&) = default;
};
struct GlobalOutput {
  GlobalOutputParam param = GlobalOutputParam::Blackout;
  friend bool operator==(const GlobalOutput&, const GlobalOutput&) = default;
};
struct OutputGroup {
  std::uint64_t group = 0;
  OutputGroupParam param = OutputGroupParam::Send;
  friend bool operator==(const OutputGroup&, const OutputGroup&) = default;
};
struct SelectedOutputGroup {
  OutputGroupParam param = OutputGroupParam::Send;
  friend bool operator==(const SelectedOutputGroup&, const SelectedOutputGroup&) = default;
};
struct OutputGroupFx {
  std::uint64_t group = 0;
  FxParam fx;
  friend bool operator==(const OutputGroupFx&, const OutputGroupFx&) = default;
};
struct SelectedOutputGroupFx {
  FxParam fx;
  friend bool operator==(const SelectedOutputGroupFx&, const SelectedOutputGroupFx&) = default;
};
struct OutputGroupFxByPreset {
  std::uint64_t group = 0;
  FxPresetParam fx;
  friend bool operator==(const OutputGroupFxByPreset&, const OutputGroupFxByPreset&) = default;
};
struct SelectedOutputGroupFxByPreset {
  FxPresetParam fx;
  friend bool operator==(const SelectedOutputGroupFxByPreset&,
                         const SelectedOutputGroupFxByPreset&) = default;
};
struct OutputGroupFxRecall {
  std::uint64_t group = 0;
  FxRecall recall;
  friend bool operator==(const OutputGroupFxRecall&, const OutputGroupFxRecall&) = default;
};
struct SelectedOutputGroupFxRecall {
  FxRecall recall;
  friend bool operator==(const SelectedOutputGroupFxRecall&, const SelectedOutputGroupFxRecall&) = default;
};
struct ClipCell {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  friend bool operator==(const ClipCell&, const ClipCell&) = default;
};
struct ClipCellOutputGroup {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::uint64_t group = 0;
  friend bool operator==(const ClipCellOutputGroup&, const ClipCellOutputGroup&) = default;
};
struct Bpm {
  BpmParam param = BpmParam::Value;
  friend bool operator==(const Bpm&, const Bpm&) = default;
};
struct Cue {
  CueParam param;
  friend bool operator==(const Cue&, const Cue&) = default;
};
struct Macro {
  std::uint64_t index = 0;
  friend bool operator==(const Macro&, const Macro&) = default;
};
struct Timecode {
  TimecodeParam param = TimecodeParam::PlayPause;
  friend bool operator==(const Timecode&, const Timecode&) = default;
};
struct BankShift {
  BankShiftDirection direction = BankShiftDirection::Up;
  friend bool operator==(const BankShift&, const BankShift&) = default;
};
struct BankShiftEncoder {
  BankShiftAxis axis = BankShiftAxis::Horizontal;
  friend bool operator==(const BankShiftEncoder&, const BankShiftEncoder&) = default;
};
}  // namespace target

// The variant positions are part of the hash; nothing sorts targets.
using ControlTargetValue = std::variant<
    target::SelectedClip, target::SelectedClipLayer, target::ClipLayer, target::GlobalOutput,
    target::OutputGroup, target::SelectedOutputGroup, target::OutputGroupFx, target::SelectedOutputGroupFx,
    target::OutputGroupFxByPreset, target::SelectedOutputGroupFxByPreset, target::OutputGroupFxRecall,
    target::SelectedOutputGroupFxRecall, target::ClipCell, target::ClipCellOutputGroup, target::Bpm,
    target::Cue, target::Macro, target::Timecode, target::BankShift, target::BankShiftEncoder>;
inline constexpr std::size_t kControlTargetVariantCount = 20;

struct ControlTarget {
  ControlTargetValue value;

  ControlTarget();
  template <class A>
  requires std::is_constructible_v<ControlTargetValue, A&&> ControlTarget(A&& alt)
      : value(std::forward<A>(alt)) {}
  ControlTarget(const ControlTarget&);
  ControlTarget(ControlTarget&&) noexcept;
  ControlTarget& operator=(const ControlTarget&);
  ControlTarget& operator=(ControlTarget&&) noexcept;
  ~ControlTarget();

  // Whether the control is a switch or trigger (a press flips or fires it)
  // rather than a continuous value.
  bool is_toggle() const;

  friend bool operator==(const ControlTarget& a, const ControlTarget& b);
};

// The variant's name ("OutputGroupFx").
std::string_view variant_name(const ControlTarget& t);
// Debug text, the identity key of a control's learn state in the GUI:
// the variant name with its fields in parentheses,
// "OutputGroupFx(0, FxParam { slot: 1, key: \"enabled\" })". Never stored.
std::string to_string(const ControlTarget& t);

std::size_t hash_value(const ControlTarget& t);
std::size_t hash_value(const std::optional<ControlTarget>& t);

// JSON: externally tagged, {"OutputGroup":[7,"Clear"]}; see target_json.cpp.
QV_JSON_DECLARE(LayerParam);
QV_JSON_DECLARE(OutputGroupParam);
QV_JSON_DECLARE(FxPresetShort);
QV_JSON_DECLARE(BpmParam);
QV_JSON_DECLARE(TimecodeParam);
QV_JSON_DECLARE(BankShiftDirection);
QV_JSON_DECLARE(BankShiftAxis);
QV_JSON_DECLARE(CueParam);
QV_JSON_DECLARE(FxParam);
QV_JSON_DECLARE(FxPresetParam);
QV_JSON_DECLARE(FxRecallValue);
QV_JSON_DECLARE(FxRecall);
QV_JSON_DECLARE(ControlTarget);

}  // namespace quorvexia::runtime

template <>
struct std::hash<quorvexia::runtime::ControlTarget> {
  std::size_t operator()(const quorvexia::runtime::ControlTarget& t) const noexcept {
    return quorvexia::runtime::hash_value(t);
  }
};
