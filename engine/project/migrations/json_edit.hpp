// Small edits of generic JSON documents for the migration steps: member
// lookup, pointers, number reading. Anything of another shape gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/json/value.hpp"

namespace quorvexia::engine::project::migrations {

// The last member `key` of an object, or nullptr (also for non-objects).
json::Value* member(json::Value& v, std::string_view key);
// The value an RFC 6901 pointer ("/inputs/path_mix/default") leads to through
// objects and arrays, or nullptr.
json::Value* pointer(json::Value& v, std::string_view path);
// Sets `key` of an object (replacing every member of that name); nothing for
// a non-object.
void set_member(json::Value& v, std::string_view key, json::Value value);
// Removes every member `key`; returns the last one removed.
std::optional<json::Value> take_member(json::Value& v, std::string_view key);
// Any of the three number forms as a double.
std::optional<double> number(const json::Value& v);
// A non-negative integer token.
std::optional<std::uint64_t> index(const json::Value* v);
// The elements of an array member, or nullptr.
json::Array* array_member(json::Value& v, std::string_view key);
bool is_string(const json::Value* v, std::string_view text);

}  // namespace quorvexia::engine::project::migrations
