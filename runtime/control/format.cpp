// Control target labels: the fixed part and parameter texts and how a
// target's label is composed from them.

#include "runtime/control/format.hpp"

#include <fmt/format.h>

#include <array>

namespace quorvexia::runtime {

namespace {

using engine::clip::kParameterTypeCount;
using engine::clip::OwnerKind;

// By parameter type, in declaration order. Several types share a label; the
// owner label in front tells them apart.
constexpr std::array<std::string_view, kParameterTypeCount> kParamLabels = {
    "Cycles",       "Level",
    "Phase",        "Exponent",
    "Pulse Width",  "Phase Offset",
    "Phase Speed",  "Phase Spread",
    "BPM Sync",     "Hue",
    "Saturation",   "Lightness",
    "Level",        "Override",
    "Scale X",      "Scale Y",
    "Shift X",      "Shift Y",
    "Rotation",     "Hit",
    "Duration",     "Count",
    "Phase",        "Path Mix",
    "Repeat",       "Corner Threshold",
    "Offset Speed", "Enabled",
    "Corner Mode",  "Inherit Color",
    "Amount",       "Rotation",
    "Scale",        "Shift X",
    "Shift Y",      "Translate X",
    "Translate Y",  "Translate Z",
    "Pan",          "Tilt",
    "Roll",         "Speed",
    "Size",         "Scale X",
    "Scale Y",      "Cycles",
    "Wave Shape",   "Phase",
    "Speed",        "Sides",
    "Points",       "Depth",
    "Depth",        "Segments",
    "Petals",       "Loops",
    "Turns",        "Exponent",
    "Corner",       "Angle",
    "Base",         "Bars",
    "Notch Depth",  "Inner Radius",
    "Mirror",       "Circular",
    "Scale X",      "Scale Y",
    "Spacing",      "Trim",
    "Detail",       "Speed",
    "Level",        "Sync Across Lasers",
    "Bipolar",      "Center X",
    "Center Y",     "Radius",
    "Radius X",     "Radius Y",
    "Width",        "Height",
    "Rotation",     "Corner",
    "Feather",      "Progress",
    "Trail",        "Tail Fade",
    "Explode",
};

constexpr std::array<std::string_view, engine::clip::kOwnerKindCount> kOwnerLabels = {
    "X Osc",        "Y Osc", "Z Osc", "X Phasor",  "Y Phasor",   "Z Phasor", "Dotter Phasor",
    "Shape Phasor", "",      "Color", "Transform", "Duplicator", "Camera",   "Dotter",
    "Dot Color",    "File",  "Shape", "Text",      "Mask",       "Draw",
};

constexpr std::array<std::string_view, 5> kModulatorTypeLabels = {"Oscillator", "Audio", "Env", "Seq",
                                                                  "Noise"};

constexpr std::array<std::string_view, 3> kLayerParamLabels = {"Select", "Opacity", "Visible"};
constexpr std::array<std::string_view, 5> kGroupParamLabels = {"Send", "Clear", "Opacity", "Select",
                                                               "Select Clip"};
constexpr std::array<std::string_view, 6> kPresetLabels = {"Colorize",    "Strobe", "Chase",
                                                           "Scale Pulse", "Flash",  "Rotation"};
constexpr std::array<std::string_view, 3> kBpmParamLabels = {"Value", "Tap", "Resync"};
constexpr std::array<std::string_view, 5> kCueLabels = {"Cue Play/Pause", "Cue Stop", "Cue Next",
                                                        "Cue Previous", "Cue Loop"};
constexpr std::array<std::string_view, 7> kTimecodeLabels = {
    "Timecode Play/Pause",   "Timecode Stop",      "Timecode Seek",      "Timecode Skip Back",
    "Timecode Skip Forward", "Timecode Loop Clip", "Timecode Mute Audio"};
constexpr std::array<std::string_view, 4> kBankLabels = {"Bank Up", "Bank Down", "Bank Left", "Bank Right"};

template <std::size_t N, class E>
std::string_view label(const std::array<std::string_view, N>& table, E e) {
  return table[static_cast<std::size_t>(e) % N];
}

std::uint64_t shown(std::uint64_t position) { return position + 1; }

std::string clip_param(const ModulationTarget& t) {
  return fmt::format("{} {}", format_owner(t.owner), format_param(t.param));
}

}  // namespace

std::string_view format_param(engine::clip::ParameterType p) { return label(kParamLabels, p); }

std::string format_owner(const engine::clip::ParameterOwner& owner) {
  if (owner.kind == OwnerKind::Modulator) {
    return fmt::format("{} {}", label(kModulatorTypeLabels, owner.modulator_type), owner.modulator_position);
  }
  return std::string(label(kOwnerLabels, owner.kind));
}

std::string format_cue_param(const CueParam& p) {
  if (p.action == CueAction::GoTo) return fmt::format("Cue #{}", shown(p.cue));
  return std::string(label(kCueLabels, p.action));
}

std::string format_timecode_param(TimecodeParam p) { return std::string(label(kTimecodeLabels, p)); }

std::string format_fx_recall_value(const FxRecallValue& v) {
  if (v.kind == FxRecallKind::SyncRate) return std::string(engine::clip::label(v.rate));
  return fmt::format("#{:02X}{:02X}{:02X}", v.color[0], v.color[1], v.color[2]);
}

std::string format_target(const ControlTarget& t) {
  using namespace target;
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, SelectedClip> || std::is_same_v<T, SelectedClipLayer>) {
          return clip_param(v.target);
        } else if constexpr (std::is_same_v<T, ClipLayer>) {
          return fmt::format("Layer {} {}", shown(v.layer), label(kLayerParamLabels, v.param));
        } else if constexpr (std::is_same_v<T, GlobalOutput>) {
          return std::string(engine::name(v.param));
        } else if constexpr (std::is_same_v<T, OutputGroup>) {
          return fmt::format("Group {} {}", shown(v.group), label(kGroupParamLabels, v.param));
        } else if constexpr (std::is_same_v<T, SelectedOutputGroup>) {
          return fmt::format("Selected Group {}", label(kGroupParamLabels, v.param));
        } else if constexpr (std::is_same_v<T, OutputGroupFx>) {
          return fmt::format("Group {} FX {} {}", shown(v.group), shown(v.fx.slot), v.fx.key);
        } else if constexpr (std::is_same_v<T, SelectedOutputGroupFx>) {
          return fmt::format("Selected Group FX {} {}", shown(v.fx.slot), v.fx.key);
        } else if constexpr (std::is_same_v<T, OutputGroupFxByPreset>) {
          return fmt::format("Group {} FX {} {}", shown(v.group), label(kPresetLabels, v.fx.preset),
                             v.fx.key);
        } else if constexpr (std::is_same_v<T, SelectedOutputGroupFxByPreset>) {
          return fmt::format("Selected Group FX {} {}", label(kPresetLabels, v.fx.preset), v.fx.key);
        } else if constexpr (std::is_same_v<T, OutputGroupFxRecall>) {
          return fmt::format("Group {} FX {} {} \u2192 {}", shown(v.group), shown(v.recall.slot),
                             v.recall.key, format_fx_recall_value(v.recall.value));
        } else if constexpr (std::is_same_v<T, SelectedOutputGroupFxRecall>) {
          return fmt::format("Selected Group FX {} {} \u2192 {}", shown(v.recall.slot), v.recall.key,
                             format_fx_recall_value(v.recall.value));
        } else if constexpr (std::is_same_v<T, ClipCell>) {
          return fmt::format("Clip R{} C{}", shown(v.row), shown(v.column));
        } else if constexpr (std::is_same_v<T, ClipCellOutputGroup>) {
          return fmt::format("Clip R{} C{} to Group {}", shown(v.row), shown(v.column), shown(v.group));
        } else if constexpr (std::is_same_v<T, Bpm>) {
          return fmt::format("BPM {}", label(kBpmParamLabels, v.param));
        } else if constexpr (std::is_same_v<T, Cue>) {
          return format_cue_param(v.param);
        } else if constexpr (std::is_same_v<T, Macro>) {
          return fmt::format("Macros Link {}", shown(v.index));
        } else if constexpr (std::is_same_v<T, Timecode>) {
          return format_timecode_param(v.param);
        } else if constexpr (std::is_same_v<T, BankShift>) {
          return std::string(label(kBankLabels, v.direction));
        } else {
          return v.axis == BankShiftAxis::Horizontal ? "Bank Horizontal" : "Bank Vertical";
        }
      },
      t.value);
}

}  // namespace quorvexia::runtime
