// Names of the node parameters that the user or a client can set directly
// (configuration fields). The port schema places them among a node's input
// rows; their labels, paths and value lists belong to the configuration
// layer.
#pragma once

#include <array>
#include <cstdint>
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
    "OscillatorWaveform", "ShapeResolution",   "AudioMode",        "AudioChannel",
    "AudioFall",          "DotterCornerMode",  "DuplicatorMirrorMode", "NoiseSyncAcrossLasers",
    "SequencerBipolar",   "SequencerBeats",    "SequencerRate",    "RandomSteps",
    "RandomSyncAcrossLasers", "CounterCountOn", "CounterLimit",    "PhasorWrap",
    "MapRangeLimit",      "RemapBipolar",      "BlendMode",        "LinePivot",
    "PhasorBpmSync",      "PhasorSyncRate",    "ChaseDirection",   "ChaseBpmSync",
    "ChaseSyncRate",      "RoseN",             "RoseD",            "ColorSpace",
    "EnvelopeDuration",   "CurveKeyframes",    "RemapCurve",       "SequencerSnap",
    "SequencerSeed",      "AudioGain",         "AudioFreqLow",     "AudioFreqHigh",
    "AudioWaveformWindow", "DmxUniverse",      "DmxChannel",       "OscAddress",
    "OscArgIndex",        "MidiChannel",       "MidiSource",       "MidiNumber",
    "DefaultColor",       "TextString",        "TextAnchor",       "TextResolution",
    "TextScaleX",         "TextScaleY",        "TextLetterSpacing", "TextTrim",
    "DrawDocument",       "NoteText",          "NoteWidth",        "CurveWidth",
    "DrawWidth",
};

static_assert(static_cast<std::size_t>(ConfigField::DrawWidth) + 1 == kConfigFieldCount);

constexpr std::string_view name(ConfigField f) {
  auto i = static_cast<std::size_t>(f);
  return i < kConfigFieldCount ? kConfigFieldNames[i] : std::string_view{};
}

}  // namespace quorvexia::engine::graph
