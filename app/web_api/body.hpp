#pragma once

// Reading a request's JSON body and the addresses in its path, strictly:
// every failure is a problem reply whose detail says what was wrong and
// where, before a handler runs. Light: the typed reading itself is in
// body_reading.hpp, included by the route files that read bodies.
//
// Thread ownership: none (pure functions).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/web_api/http.hpp"

namespace quorvexia::engine::json {
struct Value;
struct Error;
}  // namespace quorvexia::engine::json

namespace quorvexia::app::web_api {

// Why a body was refused: the status (400 or 413), and the detail text.
struct BodyRejection {
  std::uint16_t status = 400;
  std::string detail;

  // The problem reply: 413 "request_too_large" or 400 "bad_request".
  Response into_response() const;
};

// One body key that the record type does not declare: the path of the
// object holding it ("" at the top level) and the key.
struct UnknownField {
  std::string parent;
  std::string key;
};

inline constexpr std::string_view kBodyTooLarge = "Failed to buffer the request body: length limit exceeded";

// The body as a document tree: a JSON content type, JSON syntax and the
// depth limit checked; a repeated key keeps its last value.
std::expected<engine::json::Value, BodyRejection> body_tree(const Request& request);

// Whether a `Content-Type` value names JSON: "application/json" or any
// "application/...+json", parameters allowed.
bool is_json_content_type(std::optional<std::string_view> value);

// Each name between backquotes, joined by ", ".
std::string quoted(std::span<const std::string_view> names);
std::string quoted(std::span<const std::string> names);

// The report of undeclared keys, grouped by the object holding them, with
// the declared top-level keys of the body type when there are any.
std::string unknown_fields_report(std::span<const UnknownField> fields,
                                  std::span<const std::string_view> declared);
// The message of a failed typed reading, placed at the failing value.
std::string reading_error_message(const engine::json::Error& error);

// A collection item named in the path: its position as written (one-based
// for the handlers) or its stable id, `Id` wide.
template <class IdWidth>
struct Addr {
  enum class Kind : std::uint8_t { Index, Id };
  Kind kind = Kind::Index;
  std::uint64_t index = 0;  // Kind::Index
  IdWidth id = 0;           // Kind::Id
  friend bool operator==(const Addr&, const Addr&) = default;
};

// True when the matched route template addresses by id ("/by-id/").
bool matched_by_id(std::string_view matched_template);

// A path segment as an index or an id: optional "+", then decimal digits,
// within the width; else 400 "index 'x' is not a number" (or "id ...").
template <class Id>
std::expected<Addr<Id>, Response> addr_from_matched(bool by_id, std::string_view text);

// The handler's single path parameter, read by the matched template.
template <class Id>
std::expected<Addr<Id>, Response> addr_from_request(std::string_view matched_template,
                                                    std::span<const std::pair<std::string_view, std::string>> captures);

// A list of stable node ids as one text: split at commas, pieces trimmed,
// empty pieces skipped; a bad piece is 400 naming it.
std::expected<std::vector<std::uint64_t>, Response> stable_id_list(std::string_view text);

extern template std::expected<Addr<std::uint32_t>, Response> addr_from_matched(bool, std::string_view);
extern template std::expected<Addr<std::uint64_t>, Response> addr_from_matched(bool, std::string_view);
extern template std::expected<Addr<std::uint32_t>, Response> addr_from_request(
    std::string_view, std::span<const std::pair<std::string_view, std::string>>);
extern template std::expected<Addr<std::uint64_t>, Response> addr_from_request(
    std::string_view, std::span<const std::pair<std::string_view, std::string>>);

}  // namespace quorvexia::app::web_api
