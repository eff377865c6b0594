// Reading errors of the record layer and the exact texts they carry.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quorvexia::engine::json {

struct Value;
class Node;

// One reading failure. `message` is the bare text ("missing field `mode`");
// `path` is where the failing value sits ("." for the top level, keys joined
// with ".", array elements as "[n]"); `offset` is the failing value's byte
// offset in the source text when reading from text, else npos.
struct Error {
  std::string message;
  std::string path = ".";
  std::uint32_t offset = 0xffffffffu;

  // The message with " at line L column C" appended when a position is known.
  std::string with_position(std::string_view text) const;
};

using Status = std::expected<void, Error>;

// Propagates a failed Status (or any std::expected) out of the current function.
#define QV_JSON_TRY(expr)                                         \
  do {                                                            \
    if (auto qv_json_status_ = (expr); !qv_json_status_)          \
      return std::unexpected(std::move(qv_json_status_.error())); \
  } while (0)

// Describes a JSON value the way the error texts do: "unit value",
// "boolean `true`", "integer `5`", "floating point `3.0`", "string \"a\"",
// "sequence", "map".
std::string describe(Node v);
// As describe, but a float keeps its exponent ("floating point `1e39`"), so
// a refused huge number does not turn into dozens of digits.
std::string describe_number(Node v);
std::string describe_float(double d);             // "floating point `3.0`"
std::string describe_string(std::string_view s);  // "string \"a\""
std::string quote_debug(std::string_view s);      // "\"a\"" with escapes

// Number formatting used inside error texts: shortest round-trip digits laid
// out without an exponent, whole numbers with ".0".
std::string display_float(double d);

// The message forms.
std::string invalid_type(std::string_view unexpected, std::string_view expected);
std::string invalid_value(std::string_view unexpected, std::string_view expected);
std::string invalid_length(std::size_t len, std::string_view expected);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected);
std::string unknown_field(std::string_view name, std::span<const std::string_view> expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);
// "`a`, `b`" (an empty list gives an empty text).
std::string quoted(std::span<const std::string_view> names);

}  // namespace quorvexia::engine::json
