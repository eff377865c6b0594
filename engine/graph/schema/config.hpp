// The values a configuration field takes, and reading and writing a field of
// a node kind by its path in the kind's serialised parameters. The node
// editor and the control API list the fields of a kind with
// `settings::kind_settings` and edit them through here; every write is
// checked against the field's values and then read back through the kind's
// own JSON reader, so a refused write leaves the kind unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/graph/node_kind.hpp"
#include "engine/graph/schema/config_field.hpp"
#include "engine/json/value.hpp"

namespace quorvexia::engine::graph {

// Which values a configuration field takes.
struct FieldValues {
  // One of a fixed list: the serialised name of each choice as a JSON
  // string, in the order of the underlying enumeration.
  struct Choices {
    std::vector<json::Value> values;
    friend bool operator==(const Choices&, const Choices&) = default;
  };
  // On or off. `inverted`: the control shows on while the stored flag is off.
  struct Bool {
    bool inverted = false;
    friend bool operator==(const Bool&, const Bool&) = default;
  };
  // An unsigned whole number from `min`, up to `max` when there is one.
  struct Integer {
    std::uint64_t min = 0;
    std::optional<std::uint64_t> max;
    friend bool operator==(const Integer&, const Integer&) = default;
  };
  // A 32-bit float from `min` to `max`.
  struct Number {
    float min = 0.0f;
    float max = 0.0f;
    friend bool operator==(const Number&, const Number&) = default;
  };
  // Free text.
  struct Text {
    friend bool operator==(const Text&, const Text&) = default;
  };
  // [r, g, b], each a number 0..1.
  struct Color {
    friend bool operator==(const Color&, const Color&) = default;
  };
  // A structured value (keyframes, curve, drawing) with an editor of its own.
  struct Structured {
    friend bool operator==(const Structured&, const Structured&) = default;
  };

  std::variant<Choices, Bool, Integer, Number, Text, Color, Structured> kind;

  friend bool operator==(const FieldValues&, const FieldValues&) = default;
};

// The values of a field. Builds the choice lists anew on each call.
FieldValues values(ConfigField f);

namespace settings {
// The kind's configuration fields: the Config rows of its schema in row
// order, then its extra settings. A new small list on each call.
std::vector<ConfigField> kind_settings(const NodeKind& kind);
}  // namespace settings

namespace config {

// Why reading or writing a field failed.
struct ConfigError {
  enum class Code : std::uint8_t {
    NotAField,     // the kind has no such field / nothing at that path
    InvalidValue,  // wrong JSON type, not one of the choices, out of range
  };
  Code code = Code::InvalidValue;
  std::string message;
};

// The field of this kind whose path is `keys`; none when the kind has no
// field there. Fields of different kinds share paths ("limit", "width"), so
// the kind decides.
std::optional<ConfigField> find_field(const NodeKind& kind, std::span<const std::string_view> keys);
// The same for a path written with its keys joined by "." ("settings.text").
std::optional<ConfigField> find_field(const NodeKind& kind, std::string_view dotted_path);

// The field's current value in its serialised form: a choice as its name, a
// flag as a boolean, a number widened to double, a colour as [r, g, b], a
// structured value as its JSON form. Null when the value is left out of the
// kind's parameters (a Text node without settings, a Draw node without a
// drawing of its own). Fails with NotAField when the kind has no such field.
std::expected<json::Value, ConfigError> get(const NodeKind& kind, ConfigField field);

// Writes a field. The value must be of the field's values: one of the
// choices (exact name), a boolean, a whole number within the range, a
// number within the range, a string, three numbers 0..1, or a structured
// value its reader accepts whose numbers all fit a 32-bit float (a remap
// curve must also stay a valid curve). Setting a text field of a Text node
// without settings starts from the default settings. On failure the kind is
// left unchanged.
std::expected<void, ConfigError> set(NodeKind& kind, ConfigField field, const json::Value& value);

// Writes the field found at a dotted path; NotAField when there is none.
std::expected<void, ConfigError> set_path(NodeKind& kind, std::string_view dotted_path,
                                          const json::Value& value);

}  // namespace config

}  // namespace quorvexia::engine::graph
