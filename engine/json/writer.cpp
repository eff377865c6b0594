#include "engine/json/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/json/record.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::json {

namespace detail {
void warn_non_finite(std::string_view key) {
  static auto& logger = log::get("quorvexia_engine::json");
  logger.warn("non-finite number under key `{}` replaced by its default so the file reads back", key);
}
}  // namespace detail

namespace {

// Shortest round-trip text in the writers' layout. `max_fixed` is the
// largest decimal exponent written without an exponent (16 for f64, 13 for
// f32); `min_fixed` the smallest (-5 for f64, -6 for f32), exclusive.
template <class F>
std::string format_float(F f, int max_fixed, int min_fixed) {
  std::string out;
  if (std::signbit(f)) out.push_back('-');
  if (f == 0) return out + "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(f), std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c >= '0' && c <= '9') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  const int n = static_cast<int>(digits.size());
  const int kk = exp + 1;  // value = 0.DIGITS * 10^kk
  const int k = kk - n;    // value = DIGITS * 10^k
  if (k >= 0 && kk <= max_fixed) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= max_fixed) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > min_fixed && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

// Length of the well-formed UTF-8 sequence that starts at s[i] (a byte of
// 0x80 or above), or 0 when the bytes there form none: stray continuation
// bytes, overlong forms, surrogates, values above U+10FFFF, cut-off ends.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  std::size_t n = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

// JSON text is UTF-8; a text holding other bytes (a file path on Linux may)
// is written with U+FFFD for each bad byte, so that writing never fails.
void warn_not_utf8(std::string_view written) {
  static auto& logger = log::get("quorvexia_engine::json");
  logger.warn("text that is not UTF-8 written with U+FFFD in place of its bad bytes: {}", written);
}

constexpr bool needs_no_escape(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

void append_escaped(std::string& out, std::string_view s) {
  const std::size_t start = out.size();
  bool replaced = false;
  out.push_back('"');
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Plain ASCII, the bulk of every key and name, goes out a run at a time.
    std::size_t plain = i;
    while (plain < s.size() && needs_no_escape(static_cast<unsigned char>(s[plain]))) ++plain;
    if (plain != i) {
      out.append(s.data() + i, plain - i);
      i = plain - 1;
      continue;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence_length(s, i);
      if (n == 0) {
        out += "\xEF\xBF\xBD";
        replaced = true;
      } else {
        out.append(s.substr(i, n));
        i += n - 1;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  if (replaced) warn_not_utf8(std::string_view(out).substr(start));
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = utf8_sequence_length(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out.push_back(s[i++]);
      continue;
    }
    if (const std::size_t len = utf8_sequence_length(s, i); len > 0) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::string format_f32(float f) { return format_float(f, 13, -6); }
std::string format_f64(double d) { return format_float(d, 16, -5); }

void Writer::note_replaced(std::string_view key, std::string_view what) {
  static auto& logger = log::get("quorvexia_engine::json");
  logger.warn("{} under key `{}` replaced so the file reads back", what, key);
  replaced_keys_.emplace_back(key);
}

std::string_view Writer::readable_text(std::string_view s, std::string& scratch, std::string_view key) {
  if (!persistent_ || is_valid_utf8(s)) return s;
  scratch = replace_invalid_utf8(s);
  note_replaced(key, "invalid UTF-8");
  return scratch;
}

void Writer::value(const Value& v) {
  struct Visitor {
    Writer& w;
    void operator()(Null) const { w.null(); }
    void operator()(bool b) const { w.boolean(b); }
    void operator()(std::int64_t i) const { w.integer(i); }
    void operator()(std::uint64_t u) const { w.unsigned_integer(u); }
    void operator()(double d) const { w.f64(d); }
    void operator()(const std::string& s) const { w.string(s); }
    void operator()(const Array& a) const {
      w.begin_array();
      for (const auto& item : a) w.value(item);
      w.end_array();
    }
    void operator()(const Object& o) const {
      w.begin_object();
      for (const auto& m : o) {
        w.key(m.key);
        w.value(m.value);
      }
      w.end_object();
    }
  };
  std::visit(Visitor{*this}, v.data);
}

// ---- TextWriter -------------------------------------------------------------

void TextWriter::newline_indent() {
  out_.push_back('\n');
  out_.append(stack_.size() * 2, ' ');
}

void TextWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (stack_.empty()) return;
  Level& top = stack_.back();
  if (!top.empty) out_.push_back(',');
  top.empty = false;
  if (style_ == Style::Pretty) newline_indent();
}

void TextWriter::null() {
  before_value();
  out_ += "null";
}

void TextWriter::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void TextWriter::integer(std::int64_t i) {
  before_value();
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, i);
  out_.append(buf, res.ptr);
}

void TextWriter::unsigned_integer(std::uint64_t u) {
  before_value();
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, u);
  out_.append(buf, res.ptr);
}

void TextWriter::f32(float f) {
  if (!std::isfinite(f)) {
    if (persistent()) {
      note_replaced(last_key(), "non-finite number");
      f = 0.0f;
    } else {
      null();
      return;
    }
  }
  before_value();
  out_ += format_f32(f);
}

void TextWriter::f64(double d) {
  if (!std::isfinite(d)) {
    if (persistent()) {
      note_replaced(last_key(), "non-finite number");
      d = 0.0;
    } else {
      null();
      return;
    }
  }
  before_value();
  out_ += format_f64(d);
}

void TextWriter::string(std::string_view s) {
  before_value();
  std::string scratch;
  append_escaped(out_, readable_text(s, scratch, last_key()));
}

void TextWriter::begin_object() {
  before_value();
  out_.push_back('{');
  stack_.push_back({true, true});
}

void TextWriter::key(std::string_view k) {
  note_key(k);
  Level& top = stack_.back();
  if (!top.empty) out_.push_back(',');
  top.empty = false;
  if (style_ == Style::Pretty) newline_indent();
  std::string scratch;
  append_escaped(out_, readable_text(k, scratch, k));
  out_ += style_ == Style::Pretty ? ": " : ":";
  after_key_ = true;
}

void TextWriter::end_object() {
  const bool empty = stack_.back().empty;
  stack_.pop_back();
  if (!empty && style_ == Style::Pretty) newline_indent();
  out_.push_back('}');
}

void TextWriter::begin_array() {
  before_value();
  out_.push_back('[');
  stack_.push_back({false, true});
}

void TextWriter::end_array() {
  const bool empty = stack_.back().empty;
  stack_.pop_back();
  if (!empty && style_ == Style::Pretty) newline_indent();
  out_.push_back(']');
}

// ---- TreeWriter -------------------------------------------------------------

void TreeWriter::put(Value v) {
  if (stack_.empty()) {
    root_ = std::move(v);
    has_root_ = true;
    return;
  }
  Value& top = stack_.back();
  if (Array* arr = top.array()) {
    arr->push_back(std::move(v));
  } else {
    top.object()->push_back(Member{std::move(keys_.back()), std::move(v)});
    keys_.pop_back();
  }
}

void TreeWriter::null() { put(Value(Null{})); }
void TreeWriter::boolean(bool b) { put(Value(b)); }
void TreeWriter::integer(std::int64_t i) { put(Value(i)); }
void TreeWriter::unsigned_integer(std::uint64_t u) { put(Value(u)); }

void TreeWriter::f32(float f) { f64(static_cast<double>(f)); }

void TreeWriter::f64(double d) {
  if (!std::isfinite(d)) {
    if (persistent()) {
      note_replaced(last_key(), "non-finite number");
      d = 0.0;
    } else {
      put(Value(Null{}));
      return;
    }
  }
  put(Value(d));
}

void TreeWriter::string(std::string_view s) {
  std::string scratch;
  put(Value(readable_text(s, scratch, last_key())));
}

void TreeWriter::begin_object() { stack_.push_back(Value(Object{})); }

void TreeWriter::key(std::string_view k) {
  note_key(k);
  std::string scratch;
  keys_.emplace_back(readable_text(k, scratch, k));
}

void TreeWriter::end_object() {
  Value v = std::move(stack_.back());
  stack_.pop_back();
  normalize_members(*v.object());
  put(std::move(v));
}

void TreeWriter::begin_array() { stack_.push_back(Value(Array{})); }

void TreeWriter::end_array() {
  Value v = std::move(stack_.back());
  stack_.pop_back();
  put(std::move(v));
}

Value TreeWriter::take() {
  has_root_ = false;
  return std::move(root_);
}

std::string to_text(const Value& v, Style style) {
  TextWriter w(style);
  w.value(v);
  return w.take();
}

}  // namespace quorvexia::engine::json
