// JSON values: the parsed, untyped form that records are read from and the
// document tree that the tree writer builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvexia::engine::json {

struct Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;

struct Null {
  friend bool operator==(Null, Null) = default;
};

// A JSON value. Numbers keep their token kind: non-negative integers are
// `std::uint64_t`, negative integers `std::int64_t`, everything else `double`.
// Objects keep their members in the order they hold them: document order with
// repeated keys for parsed (buffered) content, ascending byte order with one
// member per key for a document tree (see `to_tree`).
struct Value {
  using Data = std::variant<Null, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object>;
  Data data;
  // Byte offset of the value's first character in the source text, or npos.
  std::uint32_t offset = npos;
  // An integer token beyond 64 bits, held as the nearest double: it reads
  // into floats, and integer fields refuse it as too large.
  bool big_integer = false;

  static constexpr std::uint32_t npos = 0xffffffffu;

  Value() = default;
  Value(Null) {}
  Value(bool b) : data(b) {}
  Value(std::int64_t i) : data(i < 0 ? Data(i) : Data(static_cast<std::uint64_t>(i))) {}
  Value(int i) : Value(static_cast<std::int64_t>(i)) {}
  Value(std::uint64_t u) : data(u) {}
  Value(double d) : data(d) {}
  Value(std::string s) : data(std::move(s)) {}
  Value(std::string_view s) : data(std::string(s)) {}
  Value(const char* s) : data(std::string(s)) {}
  Value(Array a) : data(std::move(a)) {}
  Value(Object o) : data(std::move(o)) {}

  bool is_null() const { return std::holds_alternative<Null>(data); }
  bool is_object() const { return std::holds_alternative<Object>(data); }
  bool is_array() const { return std::holds_alternative<Array>(data); }
  bool is_string() const { return std::holds_alternative<std::string>(data); }
  const Object* object() const { return std::get_if<Object>(&data); }
  const Array* array() const { return std::get_if<Array>(&data); }
  const std::string* string() const { return std::get_if<std::string>(&data); }
  Object* object() { return std::get_if<Object>(&data); }
  Array* array() { return std::get_if<Array>(&data); }

  // Member lookup on an object: the last member with this key, or nullptr.
  const Value* find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b) { return a.data == b.data; }
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

// Nesting deeper than this is refused when parsing, so no input can exhaust
// the stack of a reader.
inline constexpr std::size_t kMaxDepth = 128;

struct ParseError {
  std::string message;  // includes " at line L column C"
  std::size_t line = 0;
  std::size_t column = 0;
};

// Strict parse of one JSON text (UTF-8 validated, nothing but whitespace after
// the value). Members stay in document order, repeated keys included.
std::expected<Value, ParseError> parse(std::string_view text);

// Turns parsed content into a document tree: in every object one member per
// key (the last one written wins), members in ascending byte order of key.
Value to_tree(Value v);
// Orders one object's members by key, keeping the last member of each key.
void normalize_members(Object& obj);

// 1-based line and column of a byte offset in `text`.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};
TextPosition position_of(std::string_view text, std::size_t offset);

}  // namespace quorvexia::engine::json
