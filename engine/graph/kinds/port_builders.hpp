// Helpers the node kinds' declarations write their port tables with: input
// rows of each port type, display hints, outputs and editor rows. Included
// only by the declarations' source files.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "engine/graph/schema/port_schema.hpp"

namespace quorvexia::engine::graph::ports {

using Help = std::optional<std::string_view>;
inline constexpr Help kNoHelp = std::nullopt;

// A scalar input with the open range.
constexpr InputSpec num(std::string_view key, std::string_view label, float def, Help help = kNoHelp) {
  InputSpec s;
  s.key = key;
  s.label = label;
  s.description = help;
  s.default_value = ScalarDefault{def};
  return s;
}

// A scalar input with an editing range and step.
constexpr InputSpec num(std::string_view key, std::string_view label, float def, float min, float max,
                        float step, Help help = kNoHelp) {
  InputSpec s = num(key, label, def, help);
  s.min = min;
  s.max = max;
  s.step = step;
  return s;
}

// A frame input: open range, step 0.01 and a scalar 0 default, none of them used.
constexpr InputSpec frame_in(std::string_view key, std::string_view label) {
  InputSpec s = num(key, label, 0.0f);
  s.port_type = PortType::Frame;
  return s;
}

// A colour input with a colour default.
constexpr InputSpec colour(std::string_view key, std::string_view label, float r, float g, float b,
                           Help help = kNoHelp) {
  InputSpec s = num(key, label, 0.0f, 0.0f, 1.0f, 0.001f, help);
  s.default_value = ColorDefault{r, g, b};
  s.port_type = PortType::Color;
  return s;
}

// A colour input whose default is the scalar 0.
constexpr InputSpec colour_no_default(std::string_view key, std::string_view label, Help help = kNoHelp) {
  InputSpec s = num(key, label, 0.0f, 0.0f, 1.0f, 0.001f, help);
  s.port_type = PortType::Color;
  return s;
}

// An on/off switch input.
constexpr InputSpec toggle(std::string_view key, std::string_view label, bool on, Help help = kNoHelp) {
  InputSpec s = num(key, label, 0.0f, 0.0f, 1.0f, 0.001f, help);
  s.default_value = BoolDefault{on};
  s.is_switch = true;
  return s;
}

// Display hints that differ from the normal ones.
struct Hints {
  float scale = 1.0f;
  std::uint8_t decimals = 2;
  std::optional<std::string_view> suffix = std::nullopt;
  float unit_factor = 1.0f;
};

constexpr InputSpec with(InputSpec s, Hints h) {
  s.scale = h.scale;
  s.decimals = h.decimals;
  s.suffix = h.suffix;
  s.unit_factor = h.unit_factor;
  return s;
}

inline constexpr Hints kPercent0{.scale = 100.0f, .decimals = 0, .suffix = "%"};
inline constexpr Hints kPercent1{.scale = 100.0f, .decimals = 1, .suffix = "%"};
inline constexpr Hints kWhole{.decimals = 0};
inline constexpr Hints kTurns{.unit_factor = 360.0f};
inline constexpr Hints kHalfTurns{.unit_factor = 180.0f};

constexpr OutputSpec out(std::string_view key, std::string_view label) {
  return {key, label, PortType::Scalar};
}
constexpr OutputSpec out_frame(std::string_view key, std::string_view label) {
  return {key, label, PortType::Frame};
}
constexpr OutputSpec out_colour(std::string_view key, std::string_view label) {
  return {key, label, PortType::Color};
}

// Outputs shared by many kinds.
inline constexpr std::array kOutScalar{out("out", "Out")};
inline constexpr std::array kOutFrame{out_frame("frame", "Frame")};

constexpr SchemaRow in_row(std::string_view key) { return SchemaRow{SchemaRow::Input{key}}; }
constexpr SchemaRow cfg(ConfigField f) { return SchemaRow{SchemaRow::Config{f}}; }

// The editor rows of a kind whose rows are its inputs alone.
template <std::size_t N>
constexpr std::array<SchemaRow, N> input_rows(const std::array<InputSpec, N>& inputs) {
  std::array<SchemaRow, N> rows{};
  for (std::size_t i = 0; i < N; ++i) rows[i] = in_row(inputs[i].key);
  return rows;
}

// The same preceded by one configuration field.
template <std::size_t N>
constexpr std::array<SchemaRow, N + 1> config_then_inputs(ConfigField f,
                                                          const std::array<InputSpec, N>& inputs) {
  std::array<SchemaRow, N + 1> rows{};
  rows[0] = cfg(f);
  for (std::size_t i = 0; i < N; ++i) rows[i + 1] = in_row(inputs[i].key);
  return rows;
}

// A schema over constant tables.
constexpr NodeSchema tables(std::span<const InputSpec> inputs, std::span<const OutputSpec> outputs,
                            std::span<const SchemaRow> rows) {
  return NodeSchema{inputs, outputs, rows};
}

}  // namespace quorvexia::engine::graph::ports
