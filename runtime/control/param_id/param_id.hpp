#pragma once

// ParamId: the short text with which the web API, the WebSocket protocol and
// the MCP tools name one parameter of the running show —
// "clip:12/layer:3/x_oscillator/osc_cycles", "group:0/fx:strobe/rate",
// "project/bpm". Parsing and printing are exact inverses on canonical text;
// nothing is looked up here (whether the clip or group exists is settled
// when the parameter is read or written). Numbers are ids, never positions.
//
// Thread ownership: plain values; any thread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/clip/write.hpp"
#include "engine/show/tempo.hpp"

namespace quorvexia::runtime {

using engine::clip::ComponentOwner;
using engine::clip::ParameterType;

// The token of a parameter type inside ids: its name in snake case
// ("osc_cycles", "shape_3d_depth").
std::string_view parameter_token(ParameterType t);
// All parameter types in declaration order.
std::span<const ParameterType> all_parameter_types();
// The type whose token is `token`.
std::optional<ParameterType> parameter_from_token(std::string_view token);

// The name of a component inside ids ("x_oscillator", "dot_color").
std::string_view component_name(ComponentOwner c);

// A layer-source setting chosen from a list of options.
enum class ChoiceParam : std::uint8_t { Waveform, Kind, PlaybackMode };
std::string_view choice_name(ChoiceParam c);

// The components that carry a phasor, numbered as the components.
enum class PhasorTarget : std::uint8_t {
  XOscillator = static_cast<std::uint8_t>(ComponentOwner::XOscillator),
  YOscillator = static_cast<std::uint8_t>(ComponentOwner::YOscillator),
  ZOscillator = static_cast<std::uint8_t>(ComponentOwner::ZOscillator),
  Dotter = static_cast<std::uint8_t>(ComponentOwner::Dotter),
  Shape = static_cast<std::uint8_t>(ComponentOwner::Shape),
};
constexpr ComponentOwner component_of(PhasorTarget p) { return static_cast<ComponentOwner>(p); }
std::optional<PhasorTarget> phasor_target(ComponentOwner c);

// One macro slot of a clip, 1 to 6.
class MacroIndex {
 public:
  // Fails with "macro index 7 must be in 1..=6".
  static std::expected<MacroIndex, std::string> create(std::uint8_t n);
  std::uint8_t get() const { return n_; }
  friend bool operator==(MacroIndex, MacroIndex) = default;

 private:
  explicit MacroIndex(std::uint8_t n) : n_(n) {}
  std::uint8_t n_;
};

// The key of a node input: non-empty, bytes a-z, 0-9 and _ only.
class InputKey {
 public:
  // Fails with "input key \"Gain\" must match [a-z0-9_]+".
  static std::expected<InputKey, std::string> create(std::string_view text);
  const std::string& text() const { return text_; }
  friend bool operator==(const InputKey&, const InputKey&) = default;

 private:
  explicit InputKey(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

namespace param_id {
using Layer = std::optional<std::uint64_t>;
struct Component {
  std::uint64_t clip = 0;
  Layer layer;
  ComponentOwner component = ComponentOwner::XOscillator;
  ParameterType param = ParameterType::OscCycles;
  friend bool operator==(const Component&, const Component&) = default;
};
struct Modulator {
  std::uint64_t clip = 0;
  std::uint64_t modulator = 0;
  ParameterType param = ParameterType::OscCycles;
  friend bool operator==(const Modulator&, const Modulator&) = default;
};
struct NodeInput {
  std::uint64_t clip = 0;
  std::uint64_t layer = 0;
  std::uint64_t node = 0;
  InputKey key;
  friend bool operator==(const NodeInput&, const NodeInput&) = default;
};
struct Choice {
  std::uint64_t clip = 0;
  Layer layer;
  ComponentOwner component = ComponentOwner::Shape;
  ChoiceParam choice = ChoiceParam::Kind;
  friend bool operator==(const Choice&, const Choice&) = default;
};
struct TextContent {
  std::uint64_t clip = 0;
  Layer layer;
  friend bool operator==(const TextContent&, const TextContent&) = default;
};
struct TextFont {
  std::uint64_t clip = 0;
  Layer layer;
  friend bool operator==(const TextFont&, const TextFont&) = default;
};
struct FilePath {
  std::uint64_t clip = 0;
  Layer layer;
  friend bool operator==(const FilePath&, const FilePath&) = default;
};
struct LayerName {
  std::uint64_t clip = 0;
  std::uint64_t layer = 0;
  friend bool operator==(const LayerName&, const LayerName&) = default;
};
struct Rgb {
  std::uint64_t clip = 0;
  Layer layer;
  ComponentOwner component = ComponentOwner::Color;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
struct Macro {
  std::uint64_t clip = 0;
  MacroIndex index;
  friend bool operator==(const Macro&, const Macro&) = default;
};
struct GroupOpacity {
  std::uint32_t group = 0;
  friend bool operator==(const GroupOpacity&, const GroupOpacity&) = default;
};
struct GroupFx {
  std::uint32_t group = 0;
  std::string effect;
  std::string key;
  friend bool operator==(const GroupFx&, const GroupFx&) = default;
};
struct ResetPhasor {
  std::uint64_t clip = 0;
  Layer layer;
  PhasorTarget phasor = PhasorTarget::XOscillator;
  friend bool operator==(const ResetPhasor&, const ResetPhasor&) = default;
};
struct Output {
  engine::GlobalOutputParam param = engine::GlobalOutputParam::Blackout;
  friend bool operator==(const Output&, const Output&) = default;
};
struct Bpm {
  friend bool operator==(const Bpm&, const Bpm&) = default;
};
struct Fps {
  friend bool operator==(const Fps&, const Fps&) = default;
};
struct Tap {
  friend bool operator==(const Tap&, const Tap&) = default;
};
}  // namespace param_id

using ParamIdForm =
    std::variant<param_id::Component, param_id::Modulator, param_id::NodeInput, param_id::Choice,
                 param_id::TextContent, param_id::TextFont, param_id::FilePath, param_id::LayerName,
                 param_id::Rgb, param_id::Macro, param_id::GroupOpacity, param_id::GroupFx,
                 param_id::ResetPhasor, param_id::Output, param_id::Bpm, param_id::Fps, param_id::Tap>;

// Where a clip parameter is written in the engine: the clip, the layers and
// the value.
struct ClipWriteAddress {
  std::uint64_t clip = 0;
  engine::clip::LayerScope scope;
  engine::clip::WriteTarget target;
};

// A text that is no parameter id; it carries the text as received.
struct ParamIdParseError {
  std::string text;
};

// Longer texts are refused before they are split: ids come from outside.
inline constexpr std::size_t kMaxParamIdLength = 1024;

struct ParamId {
  ParamIdForm form;

  ParamId();
  template <class A>
  requires std::is_constructible_v<ParamIdForm, A&&> ParamId(A&& alt) : form(std::forward<A>(alt)) {}
  ParamId(const ParamId&);
  ParamId(ParamId&&) noexcept;
  ParamId& operator=(const ParamId&);
  ParamId& operator=(ParamId&&) noexcept;
  ~ParamId();

  static std::expected<ParamId, ParamIdParseError> parse(std::string_view text);
  // The canonical text: numbers in plain decimal, no leading zeros.
  std::string to_string() const;
  // The engine address of a component, modulator or node-input parameter;
  // none for the other forms.
  std::optional<ClipWriteAddress> write_target() const;

  friend bool operator==(const ParamId& a, const ParamId& b);
};

// A number segment of an id: ASCII digits only, no sign or spaces, leading
// zeros allowed; none when it is not one or does not fit 64 bits.
std::optional<std::uint64_t> parse_id(std::string_view text);
// The leaf of a component ("osc_cycles", "waveform", "rgb", "reset_phasor",
// ...) resolved to its form.
std::optional<ParamId> parse_component_leaf(std::uint64_t clip, std::optional<std::uint64_t> layer,
                                            ComponentOwner component, std::string_view leaf);

}  // namespace quorvexia::runtime
