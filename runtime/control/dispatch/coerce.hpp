#pragma once

// Values written to parameters by id: the JSON value of a request checked
// against the kind of parameter its id names and turned into what is
// written. Ranges are not checked here: numbers are clamped or wrapped where
// they are applied; only a choice's option index must be a non-negative
// finite number.
//
// Thread ownership: pure functions; any thread.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/json/value.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/param_id/param_id.hpp"

namespace quorvexia::runtime {

namespace write_value {
struct Number {
  float value = 0.0f;
  friend bool operator==(const Number&, const Number&) = default;
};
struct Text {
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Color {
  std::array<std::uint8_t, 3> rgb{};
  friend bool operator==(const Color&, const Color&) = default;
};
struct Trigger {
  friend bool operator==(const Trigger&, const Trigger&) = default;
};
}  // namespace write_value

// What is written: a number (also switches, choices, sync rates), a text, a
// colour, or the firing of an event.
using ParamWriteValue =
    std::variant<write_value::Number, write_value::Text, write_value::Color, write_value::Trigger>;

std::expected<ParamWriteValue, ControlError> coerce_write(const ParamId& id,
                                                          const engine::json::Value& value);
// true → 1, false → 0, a number → the nearest f32, which must be finite.
std::expected<float, ControlError> coerce_number(const engine::json::Value& value);
// "#rrggbb", either case.
std::optional<std::array<std::uint8_t, 3>> parse_hex_color(std::string_view text);
// A finite, non-negative value rounded half away from zero; saturates at the
// largest index.
std::expected<std::uint64_t, ControlError> choice_index_from_value(float value);

}  // namespace quorvexia::runtime
