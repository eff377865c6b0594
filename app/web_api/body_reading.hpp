#pragma once

// Reading a request body into its record type. Include only from .cpp files
// (it brings the record layer). A route reads its body in one line:
//
//   auto body = read_body<RouteClipBody>(call.request, kRouteClipBody);
//   if (!body) return call.respond(body.error().into_response());
//
// Record types that do not refuse undeclared keys get them reported all at
// once, with the declared keys; types declared `.refuse_unknown()` fail at
// the first one with the reader's own message.

#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "app/web_api/body.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::app::web_api {

// Reads `T` from a document tree as request bodies are read.
template <class T>
std::expected<T, BodyRejection> read_body_tree(const engine::json::Value& tree,
                                               std::span<const std::string_view> declared) {
  std::vector<UnknownField> unknown;
  engine::json::Reader r(engine::json::Source::Tree, [&](std::string_view parent, std::string_view key) {
    unknown.push_back(UnknownField{std::string(parent), std::string(key)});
  });
  r.set_sequence_length_message(true);
  r.set_request_value_texts(true);
  T out{};
  const auto read = read_json(r, engine::json::Node(tree), out);
  // Undeclared keys are reported even when the reading failed after them.
  if (!unknown.empty()) return std::unexpected(BodyRejection{400, unknown_fields_report(unknown, declared)});
  if (!read) return std::unexpected(BodyRejection{400, reading_error_message(read.error())});
  return out;
}

// A body that is a plain record: its declared keys come from the record.
template <class T, class... F>
std::expected<T, BodyRejection> read_body(const Request& request, const engine::json::Record<T, F...>& record) {
  auto tree = body_tree(request);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return read_body_tree<T>(*tree, engine::json::struct_fields(record));
}

// A body that is not a plain record (a tagged choice, a list).
template <class T>
std::expected<T, BodyRejection> read_body(const Request& request) {
  auto tree = body_tree(request);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return read_body_tree<T>(*tree, {});
}

}  // namespace quorvexia::app::web_api
