// Port types of node inputs and outputs, and the colour space of the Color
// node. Both are one-byte enumerations shared by the node kinds, the port
// schema, the graph model and the evaluator.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvexia::engine::graph {

// What a node port carries. Only equal port types may be wired together.
enum class PortType : std::uint8_t {
  Scalar = 0,  // a single number
  Frame = 1,   // a frame of laser paths
  Color = 2,   // a colour
};

// Printed name: "Scalar", "Frame", "Color".
constexpr std::string_view name(PortType t) {
  switch (t) {
    case PortType::Scalar:
      return "Scalar";
    case PortType::Frame:
      return "Frame";
    case PortType::Color:
      return "Color";
  }
  return "Scalar";
}

// The `space` of a Color node: what its inputs channel_0..channel_2 mean.
enum class ColorSpace : std::uint8_t {
  Hsl = 0,  // hue, saturation, lightness
  Hsv = 1,  // hue, saturation, value
  Rgb = 2,  // red, green, blue
};

inline constexpr std::string_view kColorSpaceNames[] = {"Hsl", "Hsv", "Rgb"};

// Serialised (and printed) name: "Hsl", "Hsv", "Rgb".
constexpr std::string_view name(ColorSpace s) {
  auto i = static_cast<std::uint8_t>(s);
  return i < 3 ? kColorSpaceNames[i] : kColorSpaceNames[0];
}

}  // namespace quorvexia::engine::graph
