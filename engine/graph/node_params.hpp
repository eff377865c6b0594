// The 69 alternatives of NodeKind: one type per node kind, holding the
// parameters that configure a node without passing through a port. Fields
// are declared in the order the text writers emit them; every field starts
// at the value it takes when its key is absent from a stored kind.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/draw_document.hpp"
#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/clip/sequencer/sequencer_params.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/clip/text_settings.hpp"
#include "engine/graph/controller_params.hpp"
#include "engine/graph/node_enums.hpp"
#include "engine/graph/port_type.hpp"

namespace quorvexia::engine::graph {

// An RGB colour of three floats, red, green, blue.
using ColorTriple = std::array<float, 3>;
inline constexpr ColorTriple kWhite = {1.0f, 1.0f, 1.0f};

// Width of curve-like nodes in the graph editor.
inline constexpr float kDefaultNodeWidth = 240.0f;
inline constexpr float kDefaultDrawNodeWidth = 280.0f;

namespace kinds {

#define QV_UNIT_KIND(Name)                                        \
  struct Name {                                                   \
    static constexpr std::string_view kName = #Name;              \
    friend constexpr bool operator==(Name, Name) { return true; } \
  }

#define QV_RESOLUTION_KIND(Name)                                        \
  struct Name {                                                         \
    static constexpr std::string_view kName = #Name;                    \
    clip::ResolutionSetting resolution = clip::ResolutionSetting::High; \
    friend bool operator==(const Name&, const Name&) = default;         \
  }

struct Oscillator {
  static constexpr std::string_view kName = "Oscillator";
  clip::WaveformType waveform = clip::WaveformType::Sine;  // required when read
  friend bool operator==(const Oscillator&, const Oscillator&) = default;
};

struct Envelope {
  static constexpr std::string_view kName = "Envelope";
  clip::EnvelopeParams params;
  float width = kDefaultNodeWidth;
  friend bool operator==(const Envelope&, const Envelope&) = default;
};

struct Sequencer {
  static constexpr std::string_view kName = "Sequencer";
  clip::SequencerParams params;
  float width = kDefaultNodeWidth;
  friend bool operator==(const Sequencer&, const Sequencer&) = default;
};

struct Random {
  static constexpr std::string_view kName = "Random";
  RandomParams params{8, true};
  friend bool operator==(const Random&, const Random&) = default;
};

struct Counter {
  static constexpr std::string_view kName = "Counter";
  CountOn count_on = CountOn::Beat;
  MapRangeLimit limit = MapRangeLimit::Loop;
  friend bool operator==(const Counter&, const Counter&) = default;
};

struct AudioInput {
  static constexpr std::string_view kName = "AudioInput";
  clip::AudioParams params;
  friend bool operator==(const AudioInput&, const AudioInput&) = default;
};

struct DmxInput {
  static constexpr std::string_view kName = "DmxInput";
  DmxInputParams params;
  friend bool operator==(const DmxInput&, const DmxInput&) = default;
};

struct OscInput {
  static constexpr std::string_view kName = "OscInput";
  OscInputParams params;
  friend bool operator==(const OscInput&, const OscInput&) = default;
};

struct MidiInput {
  static constexpr std::string_view kName = "MidiInput";
  MidiInputParams params;
  friend bool operator==(const MidiInput&, const MidiInput&) = default;
};

QV_UNIT_KIND(Add);
QV_UNIT_KIND(Subtract);
QV_UNIT_KIND(Multiply);
QV_UNIT_KIND(Divide);
QV_UNIT_KIND(MultiplyAdd);

struct ParametricCurve {
  static constexpr std::string_view kName = "ParametricCurve";
  clip::ResolutionSetting resolution = clip::ResolutionSetting::High;
  ColorTriple default_color = kWhite;
  friend bool operator==(const ParametricCurve&, const ParametricCurve&) = default;
};

QV_RESOLUTION_KIND(Circle);
QV_RESOLUTION_KIND(Square);
QV_RESOLUTION_KIND(Polygon);
QV_RESOLUTION_KIND(Star);
QV_RESOLUTION_KIND(Wave);
QV_RESOLUTION_KIND(Rose);
QV_RESOLUTION_KIND(Spiral);

struct Spirograph {
  static constexpr std::string_view kName = "Spirograph";
  std::uint8_t rose_n = 5;
  std::uint8_t rose_d = 1;
  clip::ResolutionSetting resolution = clip::ResolutionSetting::High;
  friend bool operator==(const Spirograph&, const Spirograph&) = default;
};

struct Rosette {
  static constexpr std::string_view kName = "Rosette";
  std::uint8_t rose_n = 5;
  std::uint8_t rose_d = 1;
  clip::ResolutionSetting resolution = clip::ResolutionSetting::High;
  friend bool operator==(const Rosette&, const Rosette&) = default;
};

QV_RESOLUTION_KIND(WaveformTunnel);

struct Line {
  static constexpr std::string_view kName = "Line";
  clip::LinePivot pivot = clip::LinePivot::Center;
  clip::ResolutionSetting resolution = clip::ResolutionSetting::High;
  friend bool operator==(const Line&, const Line&) = default;
};

QV_RESOLUTION_KIND(SpectrumBars);
QV_RESOLUTION_KIND(Cube);
QV_RESOLUTION_KIND(Pyramid);
QV_RESOLUTION_KIND(Octahedron);
QV_RESOLUTION_KIND(Sphere);
QV_RESOLUTION_KIND(Cylinder);

QV_UNIT_KIND(Ndi);
QV_UNIT_KIND(File);
QV_UNIT_KIND(FxInput);

struct Text {
  static constexpr std::string_view kName = "Text";
  std::optional<clip::TextSettings> settings;  // left out when absent
  friend bool operator==(const Text&, const Text&) = default;
};

struct Draw {
  static constexpr std::string_view kName = "Draw";
  std::optional<clip::DrawDocument> document;  // shared between clones; left out when absent
  float width = kDefaultDrawNodeWidth;
  friend bool operator==(const Draw&, const Draw&) = default;
};

QV_UNIT_KIND(TrimPath);
QV_UNIT_KIND(CameraProjection);

struct Color {
  static constexpr std::string_view kName = "Color";
  ColorSpace space = ColorSpace::Hsl;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Dotter {
  static constexpr std::string_view kName = "Dotter";
  bool corner_mode = false;
  ColorTriple default_color = kWhite;
  friend bool operator==(const Dotter&, const Dotter&) = default;
};

struct Duplicator {
  static constexpr std::string_view kName = "Duplicator";
  clip::MirrorMode mirror_mode = clip::MirrorMode::Off;
  friend bool operator==(const Duplicator&, const Duplicator&) = default;
};

struct Colorize {
  static constexpr std::string_view kName = "Colorize";
  ColorTriple default_color = kWhite;
  friend bool operator==(const Colorize&, const Colorize&) = default;
};

QV_UNIT_KIND(ToChannelsRgb);

struct Phasor {
  static constexpr std::string_view kName = "Phasor";
  bool bpm_sync = false;
  clip::SyncRate bpm_sync_rate = clip::SyncRate::Bpm;
  bool unbounded = false;
  friend bool operator==(const Phasor&, const Phasor&) = default;
};

QV_UNIT_KIND(Bpm);
QV_UNIT_KIND(LaserIndex);
QV_UNIT_KIND(Timecode);

struct LaserChase {
  static constexpr std::string_view kName = "LaserChase";
  ChaseDirection direction = ChaseDirection::Forward;
  bool bpm_sync = false;
  clip::SyncRate bpm_sync_rate = clip::SyncRate::Bpm;
  friend bool operator==(const LaserChase&, const LaserChase&) = default;
};

struct Noise {
  static constexpr std::string_view kName = "Noise";
  bool sync_across_lasers = false;
  friend bool operator==(const Noise&, const Noise&) = default;
};

QV_UNIT_KIND(Sin);
QV_UNIT_KIND(Cos);
QV_UNIT_KIND(Abs);
QV_UNIT_KIND(Power);
QV_UNIT_KIND(Min);
QV_UNIT_KIND(Max);
QV_UNIT_KIND(Mod);
QV_UNIT_KIND(Clamp);
QV_UNIT_KIND(Mix);

struct MapRange {
  static constexpr std::string_view kName = "MapRange";
  MapRangeLimit limit = MapRangeLimit::Off;
  friend bool operator==(const MapRange&, const MapRange&) = default;
};

struct Remap {
  static constexpr std::string_view kName = "Remap";
  clip::RemapCurve curve;  // the identity curve
  bool bipolar = false;
  float width = kDefaultNodeWidth;
  friend bool operator==(const Remap&, const Remap&) = default;
};

QV_UNIT_KIND(FromPolar);
QV_UNIT_KIND(ToPolar);
QV_UNIT_KIND(Merge);
QV_UNIT_KIND(ScalarSwitch);

struct FrameSwitch {
  static constexpr std::string_view kName = "FrameSwitch";
  BlendMode mode = BlendMode::Cut;
  friend bool operator==(const FrameSwitch&, const FrameSwitch&) = default;
};

QV_UNIT_KIND(Brightness);
QV_UNIT_KIND(Output);

struct Note {
  static constexpr std::string_view kName = "Note";
  std::string text;
  float width = kDefaultNodeWidth;
  friend bool operator==(const Note&, const Note&) = default;
};

#undef QV_UNIT_KIND
#undef QV_RESOLUTION_KIND

}  // namespace kinds
}  // namespace quorvexia::engine::graph
