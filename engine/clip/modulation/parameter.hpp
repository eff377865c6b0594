// What the modulation model modulates and how it names it: the parameter
// types, the owners of parameters, the kinds of modulators, and the
// (owner, parameter) pair that routings, automation lanes and control
// targets address.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// ---- parameter types ----------------------------------------------------------

// The declaration order is the order of the parameter metadata table and the
// index of each type (0 to 88).
enum class ParameterType : std::uint8_t {
  // waveform of an axis oscillator
  OscCycles,
  OscLevel,
  OscPhase,
  OscExponent,
  OscPulseWidth,
  // a phasor
  PhasorOffset,
  PhasorSpeedHz,
  PhasorSpread,
  PhasorBpmSync,
  // layer colour
  ColorHue,
  ColorSaturation,
  ColorLightness,
  ColorLevel,
  ColorOverride,
  // output transform
  ScaleX,
  ScaleY,
  ShiftX,
  ShiftY,
  Rotation,
  // envelope modulator
  EnvelopeHit,
  EnvelopeDuration,
  // dotter
  DotterCount,
  DotterPhase,
  DotterPathMix,
  DotterRepeat,
  DotterCornerThreshold,
  DotterOffsetSpeed,
  DotterEnabled,
  DotterCornerMode,
  DotterDotColorInherit,
  // duplicator
  DuplicatorAmount,
  DuplicatorRotation,
  DuplicatorScale,
  DuplicatorShiftX,
  DuplicatorShiftY,
  // camera
  CameraTranslateX,
  CameraTranslateY,
  CameraTranslateZ,
  CameraPan,
  CameraTilt,
  CameraRoll,
  // file source
  IldaSpeed,
  // shape source
  ShapeSize,
  ShapeScaleX,
  ShapeScaleY,
  ShapeCycles,
  ShapeWaveShape,
  ShapePhase,
  ShapeSpeed,
  ShapeSides,
  ShapePoints,
  ShapeDepth,
  Shape3DDepth,
  ShapeSegments,
  ShapeRoseN,
  ShapeRoseD,
  ShapeSpiralTurns,
  ShapeSpiralExponent,
  ShapeSquareCornerRadius,
  ShapeAngle,
  ShapeBarLevel,
  ShapeBarCount,
  ShapeNotchDepth,
  ShapeInnerRadius,
  ShapeMirror,
  ShapeCircular,
  // text source
  TextScaleX,
  TextScaleY,
  TextLetterSpacing,
  TextTrim,
  // noise modulator
  NoiseDetail,
  NoiseSpeed,
  NoiseLevel,
  NoiseSyncAcrossLasers,
  // sequencer modulator
  SequencerBipolar,
  // mask shape
  MaskCenterX,
  MaskCenterY,
  MaskRadius,
  MaskRadiusX,
  MaskRadiusY,
  MaskHalfWidth,
  MaskHalfHeight,
  MaskRotation,
  MaskCornerRadius,
  MaskFeather,
  // freehand drawing
  DrawProgress,
  DrawTrail,
  DrawTailFade,
  DrawExplode,
};

inline constexpr std::size_t kParameterTypeCount = 89;

// Written names, by index.
extern const std::array<std::string_view, kParameterTypeCount> kParameterTypeNames;

constexpr std::size_t index_of(ParameterType t) { return static_cast<std::size_t>(t); }
// The type at an index of the declaration order; none for 89 and above.
std::optional<ParameterType> parameter_type_at(std::uint64_t index);
// The same for a variant index handed to a reader: an index past the end
// fails with "invalid value: integer `89`, expected variant index 0 <= i < 89".
std::expected<ParameterType, std::string> parameter_type_from_variant_index(std::uint64_t index);

std::string_view name(ParameterType t);
// Resolves a written or older name ("OscFrequency" reads as OscCycles).
std::optional<ParameterType> parameter_type_from_name(std::string_view name);

// ---- modulator kinds ----------------------------------------------------------

enum class ModulatorType : std::uint8_t { Oscillator = 0, Audio = 1, Envelope = 2, Sequencer = 3, Noise = 4 };
inline constexpr std::array<std::string_view, 5> kModulatorTypeNames = {"Oscillator", "Audio", "Envelope",
                                                                        "Sequencer", "Noise"};

std::string_view name(ModulatorType t);
// Also resolves the older name "Lfo".
std::optional<ModulatorType> modulator_type_from_name(std::string_view name);

// ---- parameter owners ---------------------------------------------------------

// The alternatives of ParameterOwner, in their declaration order.
enum class OwnerKind : std::uint8_t {
  XOscillator = 0,
  YOscillator = 1,
  ZOscillator = 2,
  XPhasor = 3,
  YPhasor = 4,
  ZPhasor = 5,
  DotterPhasor = 6,
  ShapePhasor = 7,
  Modulator = 8,
  Color = 9,
  Transform = 10,
  Duplicator = 11,
  Camera = 12,
  Dotter = 13,
  DotColor = 14,
  File = 15,
  Shape = 16,
  Text = 17,
  Mask = 18,
  Draw = 19,
};
inline constexpr std::size_t kOwnerKindCount = 20;
extern const std::array<std::string_view, kOwnerKindCount> kOwnerKindNames;

std::string_view name(OwnerKind k);

// Whose parameter it is. A `Modulator` owner also names the modulator: its
// kind and its position, counted from 1 among the clip's modulators of that
// kind in list order (not the modulator's id). The two modulator fields are
// meaningless, and ignored by equality and hashing, for every other owner.
struct ParameterOwner {
  OwnerKind kind = OwnerKind::XOscillator;
  ModulatorType modulator_type = ModulatorType::Oscillator;
  std::uint64_t modulator_position = 0;

  static constexpr ParameterOwner of(OwnerKind k) { return ParameterOwner{k, ModulatorType::Oscillator, 0}; }
  static constexpr ParameterOwner modulator(ModulatorType t, std::uint64_t position) {
    return ParameterOwner{OwnerKind::Modulator, t, position};
  }
  constexpr bool is_modulator() const { return kind == OwnerKind::Modulator; }

  friend constexpr bool operator==(const ParameterOwner& a, const ParameterOwner& b) {
    if (a.kind != b.kind) return false;
    return !a.is_modulator() ||
           (a.modulator_type == b.modulator_type && a.modulator_position == b.modulator_position);
  }
};

// Resolves a name of an owner without data ("Output" reads as Transform).
// "Modulator" resolves to OwnerKind::Modulator; its data comes separately.
std::optional<OwnerKind> owner_kind_from_name(std::string_view name);

// The parameter as the owner's components see it: for the colour owners
// (Color, DotColor) ColorLevel is ColorLightness; every other pair is itself.
constexpr ParameterType canonical_parameter(const ParameterOwner& owner, ParameterType param) {
  const bool colour = owner.kind == OwnerKind::Color || owner.kind == OwnerKind::DotColor;
  return colour && param == ParameterType::ColorLevel ? ParameterType::ColorLightness : param;
}

// ---- targets ------------------------------------------------------------------

// The parameter that a routing, an automation lane or a control drives.
struct ModulationTarget {
  ParameterOwner owner{};
  ParameterType param = ParameterType::OscCycles;

  friend constexpr bool operator==(const ModulationTarget&, const ModulationTarget&) = default;
};

// Diagnostic texts: the written name; a modulator owner as
// "Modulator(Envelope, 2)"; a target as
// "ModulationTarget { owner: Color, param: ColorHue }".
std::string to_string(ParameterType t);
std::string to_string(ModulatorType t);
std::string to_string(const ParameterOwner& o);
std::string to_string(const ModulationTarget& t);

std::size_t hash_value(const ParameterOwner& o);
std::size_t hash_value(const ModulationTarget& t);

// The accepted-name lists shown by the unknown-variant messages: every
// written name with its older names, in the documented order.
extern const std::vector<std::string_view> kParameterTypeAcceptedNames;
extern const std::vector<std::string_view> kOwnerAcceptedNames;
extern const std::vector<std::string_view> kModulatorTypeAcceptedNames;

// JSON. Types, kinds and owners without data are their name as a string (or
// {"Name": null}); a modulator owner is {"Modulator": ["Oscillator", 1]}.
// A target is {"owner": ..., "param": ...} (also [owner, param]).
QV_JSON_DECLARE(ParameterType);
QV_JSON_DECLARE(ModulatorType);
QV_JSON_DECLARE(ParameterOwner);
QV_JSON_DECLARE(ModulationTarget);

}  // namespace quorvexia::engine::clip

template <>
struct std::hash<quorvexia::engine::clip::ParameterOwner> {
  std::size_t operator()(const quorvexia::engine::clip::ParameterOwner& o) const noexcept {
    return quorvexia::engine::clip::hash_value(o);
  }
};
template <>
struct std::hash<quorvexia::engine::clip::ModulationTarget> {
  std::size_t operator()(const quorvexia::engine::clip::ModulationTarget& t) const noexcept {
    return quorvexia::engine::clip::hash_value(t);
  }
};
