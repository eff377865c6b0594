// Control targets: toggles, preset names, equality, hashing and debug text.

#include "runtime/control/target.hpp"

#include <fmt/format.h>

#include <array>
#include <functional>
#include <tuple>

namespace quorvexia::runtime {

namespace {

using engine::clip::ParameterType;

constexpr std::array<std::string_view, kControlTargetVariantCount> kVariantNames = {
    "SelectedClip",
    "SelectedClipLayer",
    "ClipLayer",
    "GlobalOutput",
    "OutputGroup",
    "SelectedOutputGroup",
    "OutputGroupFx",
    "SelectedOutputGroupFx",
    "OutputGroupFxByPreset",
    "SelectedOutputGroupFxByPreset",
    "OutputGroupFxRecall",
    "SelectedOutputGroupFxRecall",
    "ClipCell",
    "ClipCellOutputGroup",
    "Bpm",
    "Cue",
    "Macro",
    "Timecode",
    "BankShift",
    "BankShiftEncoder",
};
static_assert(std::variant_size_v<ControlTargetValue> == kControlTargetVariantCount);

constexpr std::string_view kEnabledKey = "enabled";

std::size_t mix(std::size_t h, std::size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
std::size_t hash_text(std::string_view s) { return std::hash<std::string_view>{}(s); }
std::size_t hash_fx(const FxParam& f) { return mix(std::hash<std::uint64_t>{}(f.slot), hash_text(f.key)); }
std::size_t hash_fx(const FxPresetParam& f) {
  return mix(static_cast<std::size_t>(f.preset), hash_text(f.key));
}
std::size_t hash_fx(const FxRecall& f) {
  std::size_t h = mix(std::hash<std::uint64_t>{}(f.slot), hash_text(f.key));
  h = mix(h, static_cast<std::size_t>(f.value.kind));
  if (f.value.kind == FxRecallKind::SyncRate) return mix(h, static_cast<std::size_t>(f.value.rate));
  for (auto c : f.value.color) h = mix(h, c);
  return h;
}

}  // namespace

bool is_toggle_parameter(ParameterType p) {
  switch (p) {
    case ParameterType::PhasorBpmSync:
    case ParameterType::ColorOverride:
    case ParameterType::EnvelopeHit:
    case ParameterType::DotterEnabled:
    case ParameterType::DotterCornerMode:
    case ParameterType::DotterDotColorInherit:
    case ParameterType::ShapeMirror:
    case ParameterType::ShapeCircular:
    case ParameterType::NoiseSyncAcrossLasers:
    case ParameterType::SequencerBipolar:
      return true;
    default:
      return false;
  }
}

std::optional<FxPresetShort> parse_fx_preset_short(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (folded == "colorize") return FxPresetShort::Colorize;
  if (folded == "strobe") return FxPresetShort::Strobe;
  if (folded == "chase") return FxPresetShort::Chase;
  if (folded == "scalepulse" || folded == "scale_pulse") return FxPresetShort::ScalePulse;
  if (folded == "flash") return FxPresetShort::Flash;
  if (folded == "rotation") return FxPresetShort::Rotation;
  return std::nullopt;
}

std::string_view preset_id(FxPresetShort p) {
  static constexpr std::array<std::string_view, 6> kIds = {"builtin-fx-colorize", "builtin-fx-strobe",
                                                           "builtin-fx-chase",    "builtin-fx-scale-pulse",
                                                           "builtin-fx-flash",    "builtin-fx-rotation"};
  return kIds[static_cast<std::size_t>(p) % kIds.size()];
}

ControlTarget::ControlTarget() = default;
ControlTarget::ControlTarget(const ControlTarget&) = default;
ControlTarget::ControlTarget(ControlTarget&&) noexcept = default;
ControlTarget& ControlTarget::operator=(const ControlTarget&) = default;
ControlTarget& ControlTarget::operator=(ControlTarget&&) noexcept = default;
ControlTarget::~ControlTarget() = default;

bool operator==(const ControlTarget& a, const ControlTarget& b) { return a.value == b.value; }

bool ControlTarget::is_toggle() const {
  using namespace target;
  return std::visit(
      [](const auto& t) -> bool {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, SelectedClip> || std::is_same_v<T, SelectedClipLayer>) {
          return is_toggle_parameter(t.target.param);
        } else if constexpr (std::is_same_v<T, ClipLayer>) {
          return t.param != LayerParam::Opacity;
        } else if constexpr (std::is_same_v<T, GlobalOutput>) {
          return t.param == GlobalOutputParam::Blackout;
        } else if constexpr (std::is_same_v<T, OutputGroup> || std::is_same_v<T, SelectedOutputGroup>) {
          return t.param != OutputGroupParam::Opacity;
        } else if constexpr (std::is_same_v<T, OutputGroupFx> || std::is_same_v<T, SelectedOutputGroupFx> ||
                             std::is_same_v<T, OutputGroupFxByPreset> ||
                             std::is_same_v<T, SelectedOutputGroupFxByPreset>) {
          return t.fx.key == kEnabledKey;
        } else if constexpr (std::is_same_v<T, Bpm>) {
          return t.param != BpmParam::Value;
        } else if constexpr (std::is_same_v<T, Timecode>) {
          return t.param != TimecodeParam::Seek;
        } else if constexpr (std::is_same_v<T, Macro> || std::is_same_v<T, BankShiftEncoder>) {
          return false;
        } else {
          // recalls, clip cells, cues and bank shifts
          return true;
        }
      },
      value);
}

std::string_view variant_name(const ControlTarget& t) { return kVariantNames[t.value.index()]; }

namespace {

std::string debug(std::uint64_t v) { return std::to_string(v); }
std::string debug(const ModulationTarget& t) { return engine::clip::to_string(t); }
std::string debug(LayerParam p) {
  static constexpr std::array<std::string_view, 3> k = {"Select", "Opacity", "Visible"};
  return std::string(k[static_cast<std::size_t>(p)]);
}
std::string debug(GlobalOutputParam p) { return std::string(engine::name(p)); }
std::string debug(OutputGroupParam p) {
  static constexpr std::array<std::string_view, 5> k = {"Send", "Clear", "Opacity", "Select", "SelectClip"};
  return std::string(k[static_cast<std::size_t>(p)]);
}
std::string debug(FxPresetShort p) {
  static constexpr std::array<std::string_view, 6> k = {"Colorize",   "Strobe", "Chase",
                                                        "ScalePulse", "Flash",  "Rotation"};
  return std::string(k[static_cast<std::size_t>(p)]);
}
std::string debug_key(const std::string& key) {
  std::string out = "\"";
  for (char c : key) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
std::string debug(const FxParam& f) {
  return fmt::format("FxParam {{ slot: {}, key: {} }}", f.slot, debug_key(f.key));
}
std::string debug(const FxPresetParam& f) {
  return fmt::format("FxPresetParam {{ preset: {}, key: {} }}", debug(f.preset), debug_key(f.key));
}
std::string debug(const FxRecall& f) {
  const std::string value =
      f.value.kind == FxRecallKind::SyncRate
          ? fmt::format("SyncRate({})", engine::clip::to_string(f.value.rate))
          : fmt::format("Color({}, {}, {})", f.value.color[0], f.value.color[1], f.value.color[2]);
  return fmt::format("FxRecall {{ slot: {}, key: {}, value: {} }}", f.slot, debug_key(f.key), value);
}
std::string debug(BpmParam p) {
  static constexpr std::array<std::string_view, 3> k = {"Value", "Tap", "Resync"};
  return std::string(k[static_cast<std::size_t>(p)]);
}
std::string debug(const CueParam& p) {
  static constexpr std::array<std::string_view, 6> k = {"PlayPause", "Stop",       "Next",
                                                        "Previous",  "ToggleLoop", "GoTo"};
  if (p.action == CueAction::GoTo) return fmt::format("GoTo({})", p.cue);
  return std::string(k[static_cast<std::size_t>(p.action)]);
}
std::string debug(TimecodeParam p) {
  static constexpr std::array<std::string_view, 7> k = {"PlayPause",   "Stop",     "Seek", "SkipBack",
                                                        "SkipForward", "LoopClip", "Mute"};
  return std::string(k[static_cast<std::size_t>(p)]);
}
std::string debug(BankShiftDirection d) {
  static constexpr std::array<std::string_view, 4> k = {"Up", "Down", "Left", "Right"};
  return std::string(k[static_cast<std::size_t>(d)]);
}
std::string debug(BankShiftAxis a) { return a == BankShiftAxis::Horizontal ? "Horizontal" : "Vertical"; }

// The fields of each variant in declaration order: what equality compares,
// hashing covers and the debug text shows.
namespace tie {
using namespace target;
inline auto of(const SelectedClip& v) { return std::tie(v.target); }
inline auto of(const SelectedClipLayer& v) { return std::tie(v.layer, v.target); }
inline auto of(const ClipLayer& v) { return std::tie(v.layer, v.param); }
inline auto of(const GlobalOutput& v) { return std::tie(v.param); }
inline auto of(const OutputGroup& v) { return std::tie(v.group, v.param); }
inline auto of(const SelectedOutputGroup& v) { return std::tie(v.param); }
inline auto of(const OutputGroupFx& v) { return std::tie(v.group, v.fx); }
inline auto of(const SelectedOutputGroupFx& v) { return std::tie(v.fx); }
inline auto of(const OutputGroupFxByPreset& v) { return std::tie(v.group, v.fx); }
inline auto of(const SelectedOutputGroupFxByPreset& v) { return std::tie(v.fx); }
inline auto of(const OutputGroupFxRecall& v) { return std::tie(v.group, v.recall); }
inline auto of(const SelectedOutputGroupFxRecall& v) { return std::tie(v.recall); }
inline auto of(const ClipCell& v) { return std::tie(v.row, v.column); }
inline auto of(const ClipCellOutputGroup& v) { return std::tie(v.row, v.column, v.group); }
inline auto of(const Bpm& v) { return std::tie(v.param); }
inline auto of(const Cue& v) { return std::tie(v.param); }
inline auto of(const Macro& v) { return std::tie(v.index); }
inline auto of(const Timecode& v) { return std::tie(v.param); }
inline auto of(const BankShift& v) { return std::tie(v.direction); }
inline auto of(const BankShiftEncoder& v) { return std::tie(v.axis); }
}  // namespace tie

std::size_t hash_field(std::uint64_t v) { return std::hash<std::uint64_t>{}(v); }
std::size_t hash_field(const ModulationTarget& t) { return engine::clip::hash_value(t); }
template <class E>
requires std::is_enum_v<E> std::size_t hash_field(E e) { return static_cast<std::size_t>(e); }
std::size_t hash_field(const CueParam& p) {
  return p.action == CueAction::GoTo ? mix(hash_field(p.action), hash_field(p.cue)) : hash_field(p.action);
}
std::size_t hash_field(const FxParam& f) { return hash_fx(f); }
std::size_t hash_field(const FxPresetParam& f) { return hash_fx(f); }
std::size_t hash_field(const FxRecall& f) { return hash_fx(f); }

}  // namespace

std::string to_string(const ControlTarget& t) {
  const std::string inner = std::visit(
      [](const auto& v) {
        return std::apply(
            [](const auto&... f) {
              std::string out;
              ((out += (out.empty() ? "" : ", ") + debug(f)), ...);
              return out;
            },
            tie::of(v));
      },
      t.value);
  return fmt::format("{}({})", variant_name(t), inner);
}

std::size_t hash_value(const ControlTarget& t) {
  std::size_t h = hash_field(static_cast<std::uint64_t>(t.value.index()));
  std::visit(
      [&h](const auto& v) {
        std::apply([&h](const auto&... f) { ((h = mix(h, hash_field(f))), ...); }, tie::of(v));
      },
      t.value);
  return h;
}

std::size_t hash_value(const std::optional<ControlTarget>& t) {
  return t ? mix(1, hash_value(*t)) : hash_field(std::uint64_t{0});
}

}  // namespace quorvexia::runtime
