// The reading context of the record layer and the readers and writers of the
// primitive types. Records build on these through engine/json/record.hpp.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/json/error.hpp"
#include "engine/json/node.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::engine::json {

// Where the value being read came from; the rules differ slightly.
//  - Tree: a document tree (one member per key, keys in byte order).
//  - Buffered: buffered content (document order, repeats kept).
//  - Text: straight from JSON text (document order; errors carry positions).
enum class Source : std::uint8_t { Tree, Buffered, Text };

// Told about every object key that the record being read does not declare:
// the path of the object holding it ("" for the top level) and the key.
using UnknownKeyFn = std::function<void(std::string_view parent_path, std::string_view key)>;

class Reader {
 public:
  explicit Reader(Source source, UnknownKeyFn on_unknown = {})
      : source_(source), on_unknown_(std::move(on_unknown)) {}

  Source source() const { return source_; }
  bool buffered() const { return source_ != Source::Tree; }

  // Path of the value being read: "." at the top, keys joined with ".",
  // array elements as "[n]".
  std::string path() const;
  // Path of the enclosing object for unknown-key reports ("" at the top).
  std::string parent_path() const;

  void push_key(std::string_view key) { push({key, 0, false}); }
  void push_index(std::size_t index) { push({{}, index, true}); }
  void pop() { --depth_; }
  // Moves the innermost segment, an index, on to the next element.
  void set_index(std::size_t index) { segments_[depth_ - 1].index = index; }

  // An error located at `at`.
  std::unexpected<Error> fail(Node at, std::string message) const;

  void report_unknown(std::string_view key) const;

  // Reports an array with more elements than a record or tuple takes as
  // "invalid length N, expected fewer elements in array" on every source
  // (as a document tree always does), for files whose texts name it so.
  void set_fewer_elements_message(bool on) { fewer_elements_message_ = on; }
  bool fewer_elements_message() const { return fewer_elements_message_; }
  // Reports it as "trailing characters" instead (the legacy documents' form).
  void set_trailing_characters_message(bool on) { trailing_characters_message_ = on; }
  bool trailing_characters_message() const { return trailing_characters_message_; }
  // Reports a surplus element as "invalid length N, expected M elements in
  // sequence" on every source, a document tree included (request bodies read
  // as trees name it so).
  void set_sequence_length_message(bool on) { sequence_length_message_ = on; }
  bool sequence_length_message() const { return sequence_length_message_; }
  // Names a found value as request replies do: null as "null" (not "unit
  // value"), and any non-integer number, an integer beyond 64 bits included,
  // as a floating point in its shortest form, with an exponent where it is
  // very large or small ("floating point `1e300`"); such an integer is then of
  // the wrong type for an integer field, not out of its range.
  void set_request_value_texts(bool on) { request_value_texts_ = on; }
  bool request_value_texts() const { return request_value_texts_; }
  // Takes {"Name": {}} for a unit variant on every source (buffered content
  // always does), as request bodies read as trees may write one.
  void set_empty_map_as_unit(bool on) { empty_map_as_unit_ = on; }
  bool empty_map_as_unit() const { return empty_map_as_unit_ || buffered(); }
  // The found-value text of `v` under this reader's options (see describe).
  std::string describe(Node v) const;

 private:
  struct Segment {
    std::string_view key;
    std::size_t index;
    bool is_index;
  };
  // Every key and element read pushes a segment: the slots are kept for
  // reuse (the first `depth_` are the path), so a push is a store.
  void push(Segment s) {
    if (depth_ == segments_.size()) [[unlikely]]
      grow();
    segments_[depth_++] = s;
  }
  void grow();

  Source source_;
  UnknownKeyFn on_unknown_;
  std::vector<Segment> segments_;
  std::size_t depth_ = 0;
  bool fewer_elements_message_ = false;
  bool trailing_characters_message_ = false;
  bool sequence_length_message_ = false;
  bool request_value_texts_ = false;
  bool empty_map_as_unit_ = false;
};

// Pops a path segment when leaving a scope.
class PathScope {
 public:
  PathScope(Reader& r, std::string_view key) : r_(r) { r_.push_key(key); }
  PathScope(Reader& r, std::size_t index) : r_(r) { r_.push_index(index); }
  ~PathScope() { r_.pop(); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  Reader& r_;
};

// ---- primitives -----------------------------------------------------------
// Integers refuse floats ("invalid type: floating point `3.0`, expected u8")
// and out-of-range values ("invalid value: integer `300`, expected u8"),
// also integers beyond 64 bits; floats accept any JSON number, but an f32
// refuses one it cannot hold ("invalid value: floating point `1e39`,
// expected a finite f32"); null is never a number.

// Scalars read without a status: true when `v` held a value of the type
// (and `out` took it); false leaves `out` unchanged, and read_json then says
// why. Records, sequences and read_json itself read scalars through these,
// inline.
namespace detail {
template <class M>
concept Scalar = std::is_same_v<M, bool> || std::is_integral_v<M> || std::is_floating_point_v<M> ||
    std::is_same_v<M, std::string>;

inline bool try_read(Node v, bool& out) {
  const auto b = v.boolean();
  if (b) out = *b;
  return b.has_value();
}

template <class I>
requires std::is_integral_v<I>
bool try_read(Node v, I& out) {
  std::uint64_t u = 0;
  if (v.read_unsigned(u)) {
    if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
    out = static_cast<I>(u);
    return true;
  }
  if constexpr (std::is_signed_v<I>) {
    std::int64_t i = 0;
    if (v.read_negative(i) && i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
      out = static_cast<I>(i);
      return true;
    }
  }
  return false;
}

// A number beyond an f32's range would become an infinity, which no writer
// can store again: an f32 refuses it.
template <class F>
requires std::is_floating_point_v<F>
bool try_read(Node v, F& out) {
  double d = 0.0;
  if (!v.read_number(d)) return false;
  const F f = static_cast<F>(d);
  if (!std::is_same_v<F, double> && !std::isfinite(f)) return false;
  out = f;
  return true;
}

inline bool try_read(Node v, std::string& out) {
  if (!v.is_string()) return false;
  out.assign(v.string());
  return true;
}

// The refusals, built out of line.
Status refuse_boolean(Reader& r, Node v);
Status refuse_integer(Reader& r, Node v, std::string_view name);
Status refuse_float(Reader& r, Node v, std::string_view name);
Status refuse_string(Reader& r, Node v);
}  // namespace detail

inline Status read_json(Reader& r, Node v, bool& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_boolean(r, v);
}
inline Status read_json(Reader& r, Node v, std::uint8_t& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_integer(r, v, "u8");
}
inline Status read_json(Reader& r, Node v, std::uint16_t& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_integer(r, v, "u16");
}
inline Status read_json(Reader& r, Node v, std::uint32_t& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_integer(r, v, "u32");
}
inline Status read_json(Reader& r, Node v, std::uint64_t& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_integer(r, v, "u64");
}
inline Status read_json(Reader& r, Node v, std::int8_t& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_integer(r, v, "i8");
}
inline Status read_json(Reader& r, Node v, std::int16_t& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_integer(r, v, "i16");
}
inline Status read_json(Reader& r, Node v, std::int32_t& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_integer(r, v, "i32");
}
inline Status read_json(Reader& r, Node v, std::int64_t& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_integer(r, v, "i64");
}
inline Status read_json(Reader& r, Node v, float& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_float(r, v, "f32");
}
inline Status read_json(Reader& r, Node v, double& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_float(r, v, "f64");
}
inline Status read_json(Reader& r, Node v, std::string& out) {
  return detail::try_read(v, out) ? Status{} : detail::refuse_string(r, v);
}
// Keeps the value as it is (untyped payloads), as an owning copy.
Status read_json(Reader& r, Node v, Value& out);

void write_json(Writer& w, bool b);
void write_json(Writer& w, std::uint8_t u);
void write_json(Writer& w, std::uint16_t u);
void write_json(Writer& w, std::uint32_t u);
void write_json(Writer& w, std::uint64_t u);
void write_json(Writer& w, std::int8_t i);
void write_json(Writer& w, std::int16_t i);
void write_json(Writer& w, std::int32_t i);
void write_json(Writer& w, std::int64_t i);
void write_json(Writer& w, float f);
void write_json(Writer& w, double d);
void write_json(Writer& w, std::string_view s);
inline void write_json(Writer& w, const std::string& s) { write_json(w, std::string_view(s)); }
inline void write_json(Writer& w, const char* s) { write_json(w, std::string_view(s)); }
void write_json(Writer& w, const Value& v);

// ---- containers -----------------------------------------------------------

// null reads as absent; anything else as the contained type.
template <class T>
Status read_json(Reader& r, Node v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  T inner{};
  QV_JSON_TRY(read_json(r, v, inner));
  out = std::move(inner);
  return {};
}

template <class T>
void write_json(Writer& w, const std::optional<T>& v) {
  if (v)
    write_json(w, *v);
  else
    w.null();
}

Status expect_sequence(Reader& r, Node v);

template <class T, class A>
Status read_json(Reader& r, Node v, std::vector<T, A>& out) {
  if (!v.is_array()) return expect_sequence(r, v);
  const Node::Items items = v.items();
  out.clear();
  out.reserve(items.size());
  PathScope scope(r, std::size_t{0});
  std::size_t i = 0;
  for (Node item : items) {
    T& element = out.emplace_back();
    if constexpr (detail::Scalar<T>) {
      if (detail::try_read(item, element)) {
        ++i;
        continue;
      }
    }
    r.set_index(i++);
    QV_JSON_TRY(read_json(r, item, element));
  }
  return {};
}

template <class T, class A>
void write_json(Writer& w, const std::vector<T, A>& v) {
  w.begin_array();
  for (const auto& item : v) write_json(w, item);
  w.end_array();
}

// An array of exactly n elements ("invalid length 1, expected an array of
// length 2"; surplus as for records).
Status expect_fixed_array(Reader& r, Node v, std::size_t n);

template <class T, std::size_t N>
Status read_json(Reader& r, Node v, std::array<T, N>& out) {
  QV_JSON_TRY(expect_fixed_array(r, v, N));
  PathScope scope(r, std::size_t{0});
  std::size_t i = 0;
  for (Node item : v.items()) {
    if constexpr (detail::Scalar<T>) {
      if (detail::try_read(item, out[i])) {
        ++i;
        continue;
      }
    }
    r.set_index(i);
    QV_JSON_TRY(read_json(r, item, out[i]));
    ++i;
  }
  return {};
}

template <class T, std::size_t N>
void write_json(Writer& w, const std::array<T, N>& v) {
  w.begin_array();
  for (const auto& item : v) write_json(w, item);
  w.end_array();
}

Status expect_map(Reader& r, Node v);

// Refuses a key given twice in an object read in document order
// ("duplicate field `x`"), as records do; `seen` says whether it was.
Status refuse_repeated_key(Reader& r, Node map, std::string_view key, bool seen);

// Objects keyed by text. A key given twice fails like a record's key when
// reading in document order; a document tree has already kept the last.
template <class T, class C, class A>
Status read_json(Reader& r, Node v, std::map<std::string, T, C, A>& out) {
  QV_JSON_TRY(expect_map(r, v));
  out.clear();
  for (const NodeMember& m : v.members()) {
    auto [it, inserted] = out.try_emplace(std::string(m.key));
    QV_JSON_TRY(refuse_repeated_key(r, v, m.key, !inserted));
    PathScope scope(r, m.key);
    QV_JSON_TRY(read_json(r, m.value, it->second));
  }
  return {};
}

template <class T, class C, class A>
void write_json(Writer& w, const std::map<std::string, T, C, A>& v) {
  w.begin_object();
  for (const auto& [key, item] : v) {
    w.key(key);
    write_json(w, item);
  }
  w.end_object();
}

}  // namespace quorvexia::engine::json
