// Writers of the record layer: a streaming text writer (keys in declaration
// order) and a document-tree writer (keys in byte order, f32 widened to f64).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/value.hpp"

namespace quorvexia::engine::json {

enum class Style : std::uint8_t { Compact, Pretty };

// Token sink that every record writer targets.
class Writer {
 public:
  virtual ~Writer() = default;

  virtual void null() = 0;
  virtual void boolean(bool b) = 0;
  virtual void integer(std::int64_t i) = 0;
  virtual void unsigned_integer(std::uint64_t u) = 0;
  virtual void f32(float f) = 0;
  virtual void f64(double d) = 0;
  virtual void string(std::string_view s) = 0;
  virtual void begin_object() = 0;
  virtual void key(std::string_view k) = 0;
  virtual void end_object() = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;

  // Writes an already built value (for example a buffered payload).
  void value(const Value& v);

  // A persistent writer targets a file that must always read back: a
  // non-finite float is replaced by the field's default (or 0) with a
  // warning naming the key, instead of being written as null.
  bool persistent() const { return persistent_; }
  void set_persistent(bool p) { persistent_ = p; }
  // The key most recently written, for warnings.
  std::string_view last_key() const { return last_key_; }
  // Keys under which a persistent writer replaced something (a non-finite
  // number, invalid UTF-8), in writing order; each is also logged.
  const std::vector<std::string>& replaced_keys() const { return replaced_keys_; }
  // Logs and records that a value under `key` was replaced.
  void note_replaced(std::string_view key, std::string_view what);

 protected:
  void note_key(std::string_view k) { last_key_.assign(k); }
  // A persistent writer's text: invalid UTF-8 sequences become U+FFFD, with
  // a warning naming the key. Returns `s` itself when it is valid.
  std::string_view readable_text(std::string_view s, std::string& scratch, std::string_view key);

 private:
  bool persistent_ = false;
  std::string last_key_;
  std::vector<std::string> replaced_keys_;
};

// Whether `s` is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);
// `s` with each byte that forms no UTF-8 character replaced by U+FFFD, as
// every writer writes it.
std::string replace_invalid_utf8(std::string_view s);

class TextWriter final : public Writer {
 public:
  explicit TextWriter(Style style = Style::Compact) : style_(style) {}

  void null() override;
  void boolean(bool b) override;
  void integer(std::int64_t i) override;
  void unsigned_integer(std::uint64_t u) override;
  void f32(float f) override;
  void f64(double d) override;
  void string(std::string_view s) override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void newline_indent();

  struct Level {
    bool object;
    bool empty;
  };
  Style style_;
  std::string out_;
  std::vector<Level> stack_;
  bool after_key_ = false;
};

class TreeWriter final : public Writer {
 public:
  void null() override;
  void boolean(bool b) override;
  void integer(std::int64_t i) override;
  void unsigned_integer(std::uint64_t u) override;
  void f32(float f) override;
  void f64(double d) override;
  void string(std::string_view s) override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;

  // The finished tree; objects hold their members in ascending byte order.
  Value take();

 private:
  void put(Value v);
  std::vector<Value> stack_;
  std::vector<std::string> keys_;
  Value root_;
  bool has_root_ = false;
};

// Text of a value as it stands (member order kept).
std::string to_text(const Value& v, Style style = Style::Compact);

// Shortest round-trip texts of floats as the writers print them: whole
// numbers keep ".0", large and small magnitudes use an exponent ("1e20").
std::string format_f32(float f);
std::string format_f64(double d);

}  // namespace quorvexia::engine::json
