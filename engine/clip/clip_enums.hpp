// Small enumerations of the clip model that layer sources, node kinds and
// parameter writes hold: the source kind of a simple layer, the oscillator
// waveform, the stepping of ILDA frames, the duplicator mirroring, the
// hidden-edge removal of OBJ models and the layer scope of a parameter write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// Which kind of source a layer with simple content has. Reading also accepts
// the older name "Synth" for Lissajous.
enum class InputMode : std::uint8_t {
  Shape = 0,
  Lissajous = 1,  // three oscillators
  File = 2,
  Ndi = 3,            // an NDI video input
  LaserReceiver = 4,  // a network laser stream
  Text = 5,
  Draw = 6,  // a freehand drawing
};
inline constexpr std::array<std::string_view, 7> kInputModeNames = {
    "Shape", "Lissajous", "File", "Ndi", "LaserReceiver", "Text", "Draw"};

// How playback of an ILDA file steps through its frames: wrap to the start,
// reverse at either end, a pseudo-random frame at each new whole frame, or
// once and then stop (cleared or holding the last frame).
enum class IldaPlaybackMode : std::uint8_t {
  Loop = 0,
  Bounce = 1,
  Random = 2,
  PlayOnceClear = 3,
  PlayOnceHold = 4,
};
inline constexpr std::array<std::string_view, 5> kIldaPlaybackModeNames = {"Loop", "Bounce", "Random",
                                                                           "PlayOnceClear", "PlayOnceHold"};

// Periodic shape of an oscillator. Reading also accepts the older name
// "Line" for Saw; only the four names below are ever written.
enum class WaveformType : std::uint8_t { Sine = 0, Triangle = 1, Square = 2, Saw = 3 };
inline constexpr std::array<std::string_view, 4> kWaveformTypeNames = {"Sine", "Triangle", "Square", "Saw"};

// How every other duplicator copy is mirrored.
enum class MirrorMode : std::uint8_t {
  Off = 0,
  Horizontal = 1,  // x negated
  Vertical = 2,    // y negated
};
inline constexpr std::array<std::string_view, 3> kMirrorModeNames = {"Off", "Horizontal", "Vertical"};

// How hidden edges of OBJ models are removed: faces turned away are dropped,
// or every edge is cut where nearer faces cover it. Reading also accepts the
// older name "All" for BackfaceCull.
enum class ObjVisibilityMode : std::uint8_t { BackfaceCull = 0, HiddenLine = 1 };
inline constexpr std::array<std::string_view, 2> kObjVisibilityModeNames = {"BackfaceCull", "HiddenLine"};

constexpr std::string_view name(InputMode v) {
  auto i = static_cast<std::uint8_t>(v);
  return kInputModeNames[i < kInputModeNames.size() ? i : 0];
}
constexpr std::string_view name(IldaPlaybackMode v) {
  auto i = static_cast<std::uint8_t>(v);
  return kIldaPlaybackModeNames[i < kIldaPlaybackModeNames.size() ? i : 0];
}
constexpr std::string_view name(WaveformType v) {
  return kWaveformTypeNames[static_cast<std::uint8_t>(v) & 3u];
}
constexpr std::string_view name(MirrorMode v) {
  auto i = static_cast<std::uint8_t>(v);
  return kMirrorModeNames[i < 3 ? i : 0];
}
constexpr std::string_view name(ObjVisibilityMode v) {
  return kObjVisibilityModeNames[static_cast<std::uint8_t>(v) & 1u];
}

// Which layers of a clip a parameter write addresses: all of them, or the one
// with the given id.
struct LayerScope {
  struct All {
    friend bool operator==(All, All) = default;
  };
  struct Specific {
    std::uint64_t layer_id = 0;
    friend bool operator==(Specific, Specific) = default;
  };
  std::variant<All, Specific> scope;

  static constexpr LayerScope all() { return LayerScope{All{}}; }
  static constexpr LayerScope specific(std::uint64_t id) { return LayerScope{Specific{id}}; }
  constexpr bool is_all() const { return std::holds_alternative<All>(scope); }

  friend bool operator==(const LayerScope&, const LayerScope&) = default;
};

// Debug text: "All", or "Specific(<layer id>)".
std::string to_string(const LayerScope& s);

// JSON forms: the name as a string; reading also takes {"Name": null}.
json::Status read_json(json::Reader& r, json::Node v, InputMode& out);
json::Status read_json(json::Reader& r, json::Node v, IldaPlaybackMode& out);
json::Status read_json(json::Reader& r, json::Node v, WaveformType& out);
json::Status read_json(json::Reader& r, json::Node v, MirrorMode& out);
void write_json(json::Writer& w, InputMode v);
void write_json(json::Writer& w, IldaPlaybackMode v);
void write_json(json::Writer& w, WaveformType v);
void write_json(json::Writer& w, MirrorMode v);

}  // namespace quorvexia::engine::clip
