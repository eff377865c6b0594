// Forward declarations for headers that declare a record's read_json and
// write_json: the reading and writing machinery stays out of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/json/error.hpp"

namespace quorvexia::engine::json {
class Reader;
class Writer;
struct Value;

// A further name accepted on reading for the enumeration value `index`.
struct Alias {
  std::string_view name;
  std::uint32_t index;
};
}  // namespace quorvexia::engine::json
