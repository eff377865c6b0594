// Forward declarations for headers that declare a record's read_json and
// write_json: the reading and writing machinery stays out of them.
#pragma once

#include "engine/json/error.hpp"

namespace quorvexia::engine::json {
class Reader;
class Writer;
struct Value;
}  // namespace quorvexia::engine::json
