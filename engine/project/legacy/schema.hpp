// The records of projects of the earlier product, as read: camel-case keys,
// every value as stored. They are only read, never written; the conversion
// interprets them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/error.hpp"

namespace quorvexia::engine::project::legacy {

// A value with the id of the modulator (or mixer) of the same clip that
// drives it.
struct LegacyModulatableParam {
  float value = 0.0f;
  std::optional<std::string> modulator;
};
using Param = LegacyModulatableParam;

// The nine keys of an oscillator; an LFO has the same keys with more of
// them required.
struct LegacyOscillator {
  Param level, freq, exponent, pulseWidth;
  std::string waveform;
  Param phaseOffset, phaseMod;
  bool phaseModSync = false;
  Param phaseModSyncRate;
};
struct LegacyLfo : LegacyOscillator {};

struct LegacySequencer {
  std::vector<float> steps;
  float rate = 0.0f;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

struct LegacyEnvelope {
  float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f, level = 0.0f;
  bool triggering = false;
  std::optional<std::string> hitModulator;
};

struct LegacyAudioParam {
  float value = 0.0f;
};

struct LegacyAudioVolume {
  LegacyAudioParam gain, fall;
  std::uint32_t lowCut = 0;
  std::uint32_t highCut = 0;
};

struct LegacyMixer {
  Param input1, input2, input3, input4, modifier;
};

struct LegacyModulator {
  std::string id;
  std::string type;
  std::optional<LegacyLfo> lfo;
  std::optional<LegacySequencer> sequencer;
  std::optional<LegacyEnvelope> envelope;
  std::optional<LegacyAudioVolume> audioVolume;
  std::optional<LegacyMixer> mixer;
};

struct LegacyImage {
  std::string filePath;
  float colorize = 0.0f;
  float speed = 0.0f;
};

struct LegacyColor {
  Param hue, saturation, lightness;
};

struct LegacyCamera {
  Param translateX, translateY, translateZ, pan, tilt, roll;
};

struct LegacyPosition {
  Param translateX, translateY, rotate, scale;
};

struct LegacyDuplicator {
  Param duplications, rotation, offsetX, offsetY;
  Param scale{1.0f, std::nullopt};
  std::string MirrorMode;
};

struct LegacyClip {
  std::uint64_t column = 0;  // counted from 1
  std::uint64_t layer = 0;   // the row, counted from 1
  bool dirty = true;         // only dirty clips are imported
  std::uint64_t lineNumPoints = 0;
  std::uint64_t pointsNumPoints = 0;
  std::string drawMode;
  LegacyDuplicator duplicator;
  LegacyOscillator oscX, oscY, oscZ;
  LegacyImage image;
  LegacyColor color;
  LegacyCamera camera;
  LegacyPosition position;
  std::vector<LegacyModulator> modulators;
};

struct LegacyProject {
  std::vector<LegacyClip> clips;
};

// Reads a whole legacy document: exact keys, unknown keys skipped, a repeated
// or missing required key fails, records also as arrays of their fields.
std::expected<LegacyProject, json::Error> read_legacy_project(std::string_view text);

}  // namespace quorvexia::engine::project::legacy
