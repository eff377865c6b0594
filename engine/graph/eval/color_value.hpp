// The value that travels between colour ports: one colour standing for a
// number of points, or one colour per point in a shared list.
#pragma once

#include <cstddef>
#include <memory>
#include <variant>
#include <vector>

#include "engine/graph/ops/colorize.hpp"

namespace quorvexia::engine::graph {

struct Color {
  struct Uniform {
    RgbF rgb;
    std::size_t count = 1;
  };
  struct Varying {
    std::shared_ptr<const std::vector<RgbF>> values;
  };
  std::variant<Uniform, Varying> value{Uniform{}};

  static Color uniform(RgbF rgb, std::size_t count) { return Color{Uniform{rgb, count}}; }
  static Color black(std::size_t count) { return uniform(RgbF{}, count); }

  bool is_varying() const { return std::holds_alternative<Varying>(value); }
  std::size_t count() const;
  // The colour of point i (the last one past the end; black for an empty list).
  RgbF at(std::size_t i) const;
  // The argument form the frame operations take; it views this value, which
  // must outlive it.
  ColorArg arg() const;
};

}  // namespace quorvexia::engine::graph
