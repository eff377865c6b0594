// Forward declarations for headers that declare a record's read_json and
// write_json: the reading and writing machinery stays out of them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/json/error.hpp"

namespace quorvexia::engine::json {
class Reader;
class Writer;
class Node;
struct Value;

// A further name accepted on reading for the enumeration value `index`.
struct Alias {
  std::string_view name;
  std::uint32_t index;
};

// Every name accepted for an enumeration, in the order its unknown-variant
// message lists them: the written names in order, each grouped with its
// aliases, each group in ascending byte order.
std::vector<std::string_view> grouped_names(std::span<const std::string_view> names,
                                            std::span<const Alias> aliases);
}  // namespace quorvexia::engine::json

// Declares a type's read_json and write_json beside it in its header (the
// definition, QV_JSON_DEFINE, lives in the .cpp that declares its form):
//
//   struct DarkRunSplitting { ... };
//   QV_JSON_DECLARE(DarkRunSplitting);
#define QV_JSON_DECLARE(Type)                                                          \
  ::quorvexia::engine::json::Status read_json(::quorvexia::engine::json::Reader&,      \
                                              ::quorvexia::engine::json::Node, Type&); \
  void write_json(::quorvexia::engine::json::Writer&, const Type&)
