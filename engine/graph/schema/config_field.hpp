// Names of the node parameters that the user or a client can set directly
// (configuration fields), with their display labels, help texts and the
// route to each value inside a node kind's serialised parameters. The port
// schema places the fields among a node's input rows; the allowed values and
// reading and writing a field live in engine/graph/schema/config.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvexia::engine::graph {

enum class ConfigField : std::uint8_t {
  OscillatorWaveform,
  ShapeResolution,
  AudioMode,
  AudioChannel,
  AudioFall,
  DotterCornerMode,
  DuplicatorMirrorMode,
  NoiseSyncAcrossLasers,
  SequencerBipolar,
  SequencerBeats,
  SequencerRate,
  RandomSteps,
  RandomSyncAcrossLasers,
  CounterCountOn,
  CounterLimit,
  PhasorWrap,
  MapRangeLimit,
  RemapBipolar,
  BlendMode,
  LinePivot,
  PhasorBpmSync,
  PhasorSyncRate,
  ChaseDirection,
  ChaseBpmSync,
  ChaseSyncRate,
  RoseN,
  RoseD,
  ColorSpace,
  EnvelopeDuration,
  CurveKeyframes,
  RemapCurve,
  SequencerSnap,
  SequencerSeed,
  AudioGain,
  AudioFreqLow,
  AudioFreqHigh,
  AudioWaveformWindow,
  DmxUniverse,
  DmxChannel,
  OscAddress,
  OscArgIndex,
  MidiChannel,
  MidiSource,
  MidiNumber,
  DefaultColor,
  TextString,
  TextAnchor,
  TextResolution,
  TextScaleX,
  TextScaleY,
  TextLetterSpacing,
  TextTrim,
  DrawDocument,
  NoteText,
  NoteWidth,
  CurveWidth,
  DrawWidth,
};

inline constexpr std::size_t kConfigFieldCount = 57;

// Variant names, which are also the fields' identifiers in the control API.
inline constexpr std::array<std::string_view, kConfigFieldCount> kConfigFieldNames = {
    "OscillatorWaveform",
    "ShapeResolution",
    "AudioMode",
    "AudioChannel",
    "AudioFall",
    "DotterCornerMode",
    "DuplicatorMirrorMode",
    "NoiseSyncAcrossLasers",
    "SequencerBipolar",
    "SequencerBeats",
    "SequencerRate",
    "RandomSteps",
    "RandomSyncAcrossLasers",
    "CounterCountOn",
    "CounterLimit",
    "PhasorWrap",
    "MapRangeLimit",
    "RemapBipolar",
    "BlendMode",
    "LinePivot",
    "PhasorBpmSync",
    "PhasorSyncRate",
    "ChaseDirection",
    "ChaseBpmSync",
    "ChaseSyncRate",
    "RoseN",
    "RoseD",
    "ColorSpace",
    "EnvelopeDuration",
    "CurveKeyframes",
    "RemapCurve",
    "SequencerSnap",
    "SequencerSeed",
    "AudioGain",
    "AudioFreqLow",
    "AudioFreqHigh",
    "AudioWaveformWindow",
    "DmxUniverse",
    "DmxChannel",
    "OscAddress",
    "OscArgIndex",
    "MidiChannel",
    "MidiSource",
    "MidiNumber",
    "DefaultColor",
    "TextString",
    "TextAnchor",
    "TextResolution",
    "TextScaleX",
    "TextScaleY",
    "TextLetterSpacing",
    "TextTrim",
    "DrawDocument",
    "NoteText",
    "NoteWidth",
    "CurveWidth",
    "DrawWidth",
};

static_assert(static_cast<std::size_t>(ConfigField::DrawWidth) + 1 == kConfigFieldCount);

constexpr std::string_view name(ConfigField f) {
  auto i = static_cast<std::size_t>(f);
  return i < kConfigFieldCount ? kConfigFieldNames[i] : std::string_view{};
}

// The field with this variant name (its control-API identifier).
constexpr std::optional<ConfigField> config_field_from_name(std::string_view text) {
  for (std::size_t i = 0; i < kConfigFieldCount; ++i)
    if (kConfigFieldNames[i] == text) return static_cast<ConfigField>(i);
  return std::nullopt;
}

// Display label ("Waveform", "Sync lasers", "Width", ...). Several fields
// share a label.
std::string_view label(ConfigField f);

// The keys leading from the top of the kind's serialised parameter object to
// the value: one or two keys ("waveform"; "params", "channel"). Fields of
// different kinds may share a path.
std::span<const std::string_view> path(ConfigField f);

// Help text shown as the tooltip of the field's control and listed by the
// control API.
std::string_view description(ConfigField f);

}  // namespace quorvexia::engine::graph
