#include "engine/clip/modulation/parameter.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

const std::array<std::string_view, kParameterTypeCount> kParameterTypeNames = {
    "OscCycles",
    "OscLevel",
    "OscPhase",
    "OscExponent",
    "OscPulseWidth",
    "PhasorOffset",
    "PhasorSpeedHz",
    "PhasorSpread",
    "PhasorBpmSync",
    "ColorHue",
    "ColorSaturation",
    "ColorLightness",
    "ColorLevel",
    "ColorOverride",
    "ScaleX",
    "ScaleY",
    "ShiftX",
    "ShiftY",
    "Rotation",
    "EnvelopeHit",
    "EnvelopeDuration",
    "DotterCount",
    "DotterPhase",
    "DotterPathMix",
    "DotterRepeat",
    "DotterCornerThreshold",
    "DotterOffsetSpeed",
    "DotterEnabled",
    "DotterCornerMode",
    "DotterDotColorInherit",
    "DuplicatorAmount",
    "DuplicatorRotation",
    "DuplicatorScale",
    "DuplicatorShiftX",
    "DuplicatorShiftY",
    "CameraTranslateX",
    "CameraTranslateY",
    "CameraTranslateZ",
    "CameraPan",
    "CameraTilt",
    "CameraRoll",
    "IldaSpeed",
    "ShapeSize",
    "ShapeScaleX",
    "ShapeScaleY",
    "ShapeCycles",
    "ShapeWaveShape",
    "ShapePhase",
    "ShapeSpeed",
    "ShapeSides",
    "ShapePoints",
    "ShapeDepth",
    "Shape3DDepth",
    "ShapeSegments",
    "ShapeRoseN",
    "ShapeRoseD",
    "ShapeSpiralTurns",
    "ShapeSpiralExponent",
    "ShapeSquareCornerRadius",
    "ShapeAngle",
    "ShapeBarLevel",
    "ShapeBarCount",
    "ShapeNotchDepth",
    "ShapeInnerRadius",
    "ShapeMirror",
    "ShapeCircular",
    "TextScaleX",
    "TextScaleY",
    "TextLetterSpacing",
    "TextTrim",
    "NoiseDetail",
    "NoiseSpeed",
    "NoiseLevel",
    "NoiseSyncAcrossLasers",
    "SequencerBipolar",
    "MaskCenterX",
    "MaskCenterY",
    "MaskRadius",
    "MaskRadiusX",
    "MaskRadiusY",
    "MaskHalfWidth",
    "MaskHalfHeight",
    "MaskRotation",
    "MaskCornerRadius",
    "MaskFeather",
    "DrawProgress",
    "DrawTrail",
    "DrawTailFade",
    "DrawExplode",
};

const std::array<std::string_view, kOwnerKindCount> kOwnerKindNames = {
    "XOscillator", "YOscillator", "ZOscillator", "XPhasor",   "YPhasor",    "ZPhasor", "DotterPhasor",
    "ShapePhasor", "Modulator",   "Color",       "Transform", "Duplicator", "Camera",  "Dotter",
    "DotColor",    "File",        "Shape",       "Text",      "Mask",       "Draw",
};

// Older names accepted on reading (constants: internal to this file).
constexpr json::Alias kParameterTypeAliases[] = {
    {"OscFrequency", static_cast<std::uint32_t>(ParameterType::OscCycles)},
    {"OscSpeed", static_cast<std::uint32_t>(ParameterType::PhasorSpeedHz)},
    {"DotterOffset", static_cast<std::uint32_t>(ParameterType::DotterPhase)},
    {"ShapeFrequency", static_cast<std::uint32_t>(ParameterType::ShapeCycles)},
};
constexpr json::Alias kOwnerAliases[] = {{"Output", static_cast<std::uint32_t>(OwnerKind::Transform)}};
constexpr json::Alias kModulatorTypeAliases[] = {
    {"Lfo", static_cast<std::uint32_t>(ModulatorType::Oscillator)}};

const std::vector<std::string_view> kParameterTypeAcceptedNames =
    json::grouped_names(kParameterTypeNames, kParameterTypeAliases);
const std::vector<std::string_view> kOwnerAcceptedNames = json::grouped_names(kOwnerKindNames, kOwnerAliases);
const std::vector<std::string_view> kModulatorTypeAcceptedNames =
    json::grouped_names(kModulatorTypeNames, kModulatorTypeAliases);

namespace {

const json::EnumSpec kParameterTypeSpec{kParameterTypeNames, kParameterTypeAliases,
                                        kParameterTypeAcceptedNames};
const json::EnumSpec kOwnerSpec{kOwnerKindNames, kOwnerAliases, kOwnerAcceptedNames};
const json::EnumSpec kModulatorTypeSpec{kModulatorTypeNames, kModulatorTypeAliases,
                                        kModulatorTypeAcceptedNames};

const auto kModulationTargetRecord = json::record<ModulationTarget>(
    "ModulationTarget", json::field("owner", &ModulationTarget::owner).required(),
    json::field("param", &ModulationTarget::param).required());

constexpr std::size_t mix(std::size_t seed, std::size_t v) {
  return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

std::optional<ParameterType> parameter_type_at(std::uint64_t index) {
  if (index >= kParameterTypeCount) return std::nullopt;
  return static_cast<ParameterType>(index);
}

std::expected<ParameterType, std::string> parameter_type_from_variant_index(std::uint64_t index) {
  if (auto t = parameter_type_at(index)) return *t;
  return std::unexpected(
      json::invalid_value("integer `" + std::to_string(index) + "`",
                          "variant index 0 <= i < " + std::to_string(kParameterTypeCount)));
}

std::string_view name(ParameterType t) { return kParameterTypeNames[index_of(t)]; }

std::optional<ParameterType> parameter_type_from_name(std::string_view name) {
  if (auto i = kParameterTypeSpec.lookup(name)) return static_cast<ParameterType>(*i);
  return std::nullopt;
}

std::string_view name(ModulatorType t) { return kModulatorTypeNames[static_cast<std::size_t>(t)]; }

std::optional<ModulatorType> modulator_type_from_name(std::string_view name) {
  if (auto i = kModulatorTypeSpec.lookup(name)) return static_cast<ModulatorType>(*i);
  return std::nullopt;
}

std::string_view name(OwnerKind k) { return kOwnerKindNames[static_cast<std::size_t>(k)]; }

std::optional<OwnerKind> owner_kind_from_name(std::string_view name) {
  if (auto i = kOwnerSpec.lookup(name)) return static_cast<OwnerKind>(*i);
  return std::nullopt;
}

std::string to_string(ParameterType t) { return std::string(name(t)); }
std::string to_string(ModulatorType t) { return std::string(name(t)); }

std::string to_string(const ParameterOwner& o) {
  if (!o.is_modulator()) return std::string(name(o.kind));
  return "Modulator(" + std::string(name(o.modulator_type)) + ", " + std::to_string(o.modulator_position) +
         ")";
}

std::string to_string(const ModulationTarget& t) {
  return "ModulationTarget { owner: " + to_string(t.owner) + ", param: " + to_string(t.param) + " }";
}

std::size_t hash_value(const ParameterOwner& o) {
  std::size_t h = std::hash<std::uint8_t>{}(static_cast<std::uint8_t>(o.kind));
  if (o.is_modulator()) {
    h = mix(h, static_cast<std::size_t>(o.modulator_type));
    h = mix(h, std::hash<std::uint64_t>{}(o.modulator_position));
  }
  return h;
}

std::size_t hash_value(const ModulationTarget& t) { return mix(hash_value(t.owner), index_of(t.param)); }

// ---- JSON ---------------------------------------------------------------------

namespace {
const auto kParameterOwner =
    json::tagged_by<ParameterOwner>("ParameterOwner", &ParameterOwner::kind, kOwnerSpec,
                                    json::with_tuple(OwnerKind::Modulator, &ParameterOwner::modulator_type,
                                                     &ParameterOwner::modulator_position));
}  // namespace

QV_JSON_DEFINE(ParameterType, kParameterTypeSpec);
QV_JSON_DEFINE(ModulatorType, kModulatorTypeSpec);
QV_JSON_DEFINE(ParameterOwner, kParameterOwner);
QV_JSON_DEFINE(ModulationTarget, kModulationTargetRecord);

}  // namespace quorvexia::engine::clip
