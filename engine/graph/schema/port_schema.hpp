// The static port description of every node kind: its inputs (key, label,
// help text, default, editing range and display hints, port type, switch
// flag), its outputs, and the order of the rows a node shows in the editor,
// where inputs and configuration fields are interleaved.
//
// All schemas are views of the constant tables each kind declares with its
// parameter record (engine/graph/kinds/); obtaining one allocates nothing.
// Kinds are identified here by their catalogue ordinal (0..68).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/graph/node_enums.hpp"
#include "engine/graph/port_type.hpp"
#include "engine/graph/schema/config_field.hpp"

namespace quorvexia::engine::graph {

// The value an unconnected input starts with.
struct ScalarDefault {
  float value = 0.0f;
  friend constexpr bool operator==(ScalarDefault, ScalarDefault) = default;
};
struct ColorDefault {
  float r = 0.0f, g = 0.0f, b = 0.0f;  // each 0..1
  friend constexpr bool operator==(ColorDefault, ColorDefault) = default;
};
struct BoolDefault {
  bool on = false;
  friend constexpr bool operator==(BoolDefault, BoolDefault) = default;
};
using InputDefault = std::variant<ScalarDefault, ColorDefault, BoolDefault>;

// The number an unconnected scalar input evaluates to: the float of a
// Scalar default, 1 or 0 for a Bool default, 0 for a Color default.
constexpr float scalar_reading(const InputDefault& d) {
  if (const auto* s = std::get_if<ScalarDefault>(&d)) return s->value;
  if (const auto* b = std::get_if<BoolDefault>(&d)) return b->on ? 1.0f : 0.0f;
  return 0.0f;
}

// Range of inputs without a natural range: the largest finite f32 magnitudes.
inline constexpr float kOpenMin = std::numeric_limits<float>::lowest();
inline constexpr float kOpenMax = std::numeric_limits<float>::max();

struct InputSpec {
  std::string_view key;                         // stable identifier, lower snake case, unique within the kind
  std::string_view label;                       // display name
  std::optional<std::string_view> description;  // help text, absent for many inputs
  InputDefault default_value = ScalarDefault{0.0f};
  float min = kOpenMin;
  float max = kOpenMax;
  float step = 0.01f;
  float scale = 1.0f;                      // shown value = stored value * scale
  std::uint8_t decimals = 2;               // digits after the decimal point when shown
  std::optional<std::string_view> suffix;  // unit text after the value ("%", "°", "Hz")
  float unit_factor = 1.0f;                // stored value -> natural unit (360: full turns, ...)
  PortType port_type = PortType::Scalar;
  bool is_switch = false;  // on/off input: Bool default, value 0 or 1

  constexpr float scalar_default() const { return scalar_reading(default_value); }
};

struct OutputSpec {
  std::string_view key;  // unique within the kind
  std::string_view label;
  PortType port_type = PortType::Scalar;
};

// One editor row: an input (by key) or a configuration field.
struct SchemaRow {
  struct Input {
    std::string_view key;
    friend constexpr bool operator==(Input, Input) = default;
  };
  struct Config {
    ConfigField field;
    friend constexpr bool operator==(Config, Config) = default;
  };
  std::variant<Input, Config> row;

  constexpr const Input* input() const { return std::get_if<Input>(&row); }
  constexpr const Config* config() const { return std::get_if<Config>(&row); }
};

// The port description of one node kind. Input and output indices are
// positions in these lists. Queries past the end answer neutrally: a scalar,
// non-switch input with default 0, a scalar output.
struct NodeSchema {
  std::span<const InputSpec> inputs;
  std::span<const OutputSpec> outputs;
  std::span<const SchemaRow> rows;

  constexpr const InputSpec* input(std::size_t i) const { return i < inputs.size() ? &inputs[i] : nullptr; }
  constexpr const OutputSpec* output(std::size_t i) const {
    return i < outputs.size() ? &outputs[i] : nullptr;
  }
  constexpr PortType input_port_type(std::size_t i) const {
    return i < inputs.size() ? inputs[i].port_type : PortType::Scalar;
  }
  constexpr bool input_is_switch(std::size_t i) const { return i < inputs.size() && inputs[i].is_switch; }
  constexpr float input_default(std::size_t i) const {
    return i < inputs.size() ? inputs[i].scalar_default() : 0.0f;
  }
  constexpr PortType output_port_type(std::size_t i) const {
    return i < outputs.size() ? outputs[i].port_type : PortType::Scalar;
  }
  // Position of the input / output with this key.
  std::optional<std::size_t> input_index(std::string_view key) const;
  std::optional<std::size_t> output_index(std::string_view key) const;
};

// Number of node kinds in the catalogue; ordinals are 0..kNodeKindCount-1.
inline constexpr std::size_t kNodeKindCount = 69;

// The schema of the kind with this catalogue ordinal. A Color kind's inputs
// depend on its colour space, a FrameSwitch kind's on whether its blend mode
// is Cut; both arguments are ignored for every other kind. An ordinal
// outside the catalogue gives the empty schema. Never fails, never allocates.
NodeSchema schema_for_ordinal(std::uint8_t ordinal, ColorSpace space = ColorSpace::Hsl,
                              BlendMode frame_switch_mode = BlendMode::Cut);
// The same with the blend mode given as its stored index (0 = Cut).
NodeSchema schema_for_ordinal(std::uint8_t ordinal, ColorSpace space, std::uint8_t frame_switch_mode);

// The configuration fields a kind keeps besides its rows (listed after them
// by `kind_settings_for_ordinal`). Empty for most kinds.
std::span<const ConfigField> extra_settings_for_ordinal(std::uint8_t ordinal);

// The kind's configuration fields: first the Config rows of its schema in row
// order, then its extra settings. Builds a new small list on each call.
std::vector<ConfigField> kind_settings_for_ordinal(std::uint8_t ordinal);

}  // namespace quorvexia::engine::graph
