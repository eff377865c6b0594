// Parameter addressing: one scheme that reaches every modulatable number of
// a clip as a 32-bit float (a modulator's settings, a layer component's
// settings, a node input's stored value), the per-component readers and
// writers behind it, and whole layer colours as 8-bit RGB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/modulation/parameter.hpp"

namespace quorvexia::engine::clip {

struct Clip;
struct Modulator;
struct MacroTarget;
struct Oscillator;
struct ShapeSettings;
struct SimpleLayerCommon;
class LayerContent;
struct LayerColor;
struct Dotter;
struct Duplicator;
struct OutputTransform;
struct Camera;
struct LissajousSettings;
struct TextSettings;
struct DrawSettings;
struct MaskLayer;

// The layer components a parameter can belong to, in declaration order.
enum class ComponentOwner : std::uint8_t {
  XOscillator,
  YOscillator,
  ZOscillator,
  Color,
  DotColor,
  Transform,
  Dotter,
  Duplicator,
  Camera,
  Shape,
  Text,
  File,
  Mask,
  Draw,
};
inline constexpr std::size_t kComponentOwnerCount = 14;
std::string_view name(ComponentOwner o);

// A modulator of the clip: by its id, or as the n-th (from 1) of a kind in
// list order; position 0 designates none.
struct ModulatorRef {
  struct ById {
    std::uint64_t id = 0;
    friend bool operator==(ById, ById) = default;
  };
  struct ByPosition {
    ModulatorType kind = ModulatorType::Oscillator;
    std::uint8_t position = 0;
    friend bool operator==(ByPosition, ByPosition) = default;
  };
  std::variant<ById, ByPosition> ref{ById{}};

  static ModulatorRef by_id(std::uint64_t id) { return ModulatorRef{ById{id}}; }
  static ModulatorRef by_position(ModulatorType kind, std::uint8_t position) {
    return ModulatorRef{ByPosition{kind, position}};
  }
  friend bool operator==(const ModulatorRef&, const ModulatorRef&) = default;
};

// One value of a clip.
struct WriteTarget {
  struct Modulator {
    ModulatorRef modulator;
    ParameterType param = ParameterType::OscCycles;
    friend bool operator==(const Modulator&, const Modulator&) = default;
  };
  struct Component {
    ComponentOwner owner = ComponentOwner::Color;
    ParameterType param = ParameterType::OscCycles;
    friend bool operator==(const Component&, const Component&) = default;
  };
  struct NodeInput {
    std::uint64_t node_stable_id = 0;
    std::string input_key;
    friend bool operator==(const NodeInput&, const NodeInput&) = default;
  };
  std::variant<Modulator, Component, NodeInput> target{Component{}};

  static WriteTarget modulator(ModulatorRef ref, ParameterType p) { return WriteTarget{Modulator{ref, p}}; }
  static WriteTarget component(ComponentOwner o, ParameterType p) { return WriteTarget{Component{o, p}}; }
  static WriteTarget node_input(std::uint64_t id, std::string key) {
    return WriteTarget{NodeInput{id, std::move(key)}};
  }
  // A macro's node input stays a node input; a modulator owner becomes the
  // modulator by id; every other owner the component of the same name.
  static WriteTarget from_macro_target(const MacroTarget& t);

  friend bool operator==(const WriteTarget&, const WriteTarget&) = default;
};

// Debug texts with the variant and field names:
// "ById(3)", "ByPosition(Noise, 2)", "Component { owner: Color, param: ColorHue }",
// "Modulator { modulator: ById(3), param: NoiseDetail }",
// "NodeInput { node_stable_id: 4, input_key: \"gain\" }".
std::string to_string(ComponentOwner o);
std::string to_string(const ModulatorRef& r);
std::string to_string(const WriteTarget& t);

// The components of one layer that the per-component reader sees: colour,
// dotter, duplicator, output transform and camera always; the source's own
// settings only for a source of that kind (null otherwise).
struct ComponentView {
  const LayerColor* color = nullptr;
  const Dotter* dotter = nullptr;
  const Duplicator* duplicator = nullptr;
  const OutputTransform* transform = nullptr;
  const Camera* camera = nullptr;
  const LissajousSettings* oscillators = nullptr;
  const ShapeSettings* shape = nullptr;
  const TextSettings* text = nullptr;
  const DrawSettings* draw = nullptr;
};
ComponentView component_view(const SimpleLayerCommon& common);

// ---- one component, one layer, one modulator ----

// File and Mask give none here (read_content answers them).
std::optional<float> read_component(const ComponentView& view, ComponentOwner owner, ParameterType param);
std::optional<float> read_content(const LayerContent& content, ComponentOwner owner, ParameterType param);
// Whether the layer took the value. A value that is not finite is refused
// for every target: no NaN or infinity reaches a clip or a saved file.
bool write_content(LayerContent& content, ComponentOwner owner, ParameterType param, float value);
// One of the ten mask parameters of a mask, where its shape kind has it;
// none (nothing written) otherwise. A rectangle's half extent or corner
// radius written clamps its corner radius against the half extents. The
// value is stored as given (a modulated radius may go negative).
std::optional<float> read_mask_param(const MaskLayer& mask, ParameterType param);
bool write_mask_param(MaskLayer& mask, ParameterType param, float value);
// A modulator's settings of every kind are reachable, whatever its own kind.
std::optional<float> read_modulator_fields(const Modulator& m, ParameterType param);
bool write_modulator_fields(Modulator& m, ParameterType param, float value);
bool write_oscillator(Oscillator& o, ParameterType param, float value);
bool write_shape(ShapeSettings& s, ParameterType param, float value);
bool write_text(TextSettings& t, ParameterType param, float value);

// ---- a clip ----

// The modulator a reference designates; null when none does.
const Modulator* find_modulator(const Clip& clip, const ModulatorRef& ref);

// Component with All: the first layer that answers. NodeInput needs a
// Specific scope. None when the target does not exist.
std::optional<float> read_param(const Clip& clip, const LayerScope& scope, const WriteTarget& target);
// Whether anything was written; Component with All writes every layer that
// takes the value. Values are not bounded here (callers bound them first);
// a value that is not finite is refused.
bool write_param(Clip& clip, const LayerScope& scope, const WriteTarget& target, float value);

// The colour of Color (layer colour) or DotColor (the dotter's dot colour)
// as r, g, b. All reads the first layer only.
std::optional<std::array<std::uint8_t, 3>> read_color_rgb(const Clip& clip, const LayerScope& scope,
                                                          ComponentOwner owner);
// All writes every layer. True whenever the owner is one of the two colours
// and a layer was found.
bool write_color_rgb(Clip& clip, const LayerScope& scope, ComponentOwner owner, std::uint8_t r,
                     std::uint8_t g, std::uint8_t b);

}  // namespace quorvexia::engine::clip
