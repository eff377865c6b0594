// How often a scalar port's value is read or changes along a frame: at every
// point, or once per frame. Shared by the node kinds' declarations and the
// graph model's rate warnings.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvexia::engine::graph {

enum class InputRate : std::uint8_t {
  Point,  // read at every point
  Frame,  // read once per frame
};

enum class OutputRate : std::uint8_t {
  Point,   // varies along the frame
  Frame,   // one value per frame
  Inputs,  // varies exactly when one of its per-point inputs does
};

// The words the control API lists: "point", "frame", "inputs".
constexpr std::string_view rate_word(InputRate r) { return r == InputRate::Point ? "point" : "frame"; }
constexpr std::string_view rate_word(OutputRate r) {
  switch (r) {
    case OutputRate::Point:
      return "point";
    case OutputRate::Frame:
      return "frame";
    case OutputRate::Inputs:
      return "inputs";
  }
  return "frame";
}

}  // namespace quorvexia::engine::graph
