#include "engine/json/error.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/json/node.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::engine::json {

std::string Error::with_position(std::string_view text) const {
  if (offset == 0xffffffffu) return message;
  const TextPosition pos = position_of(text, offset);
  return message + " at line " + std::to_string(pos.line) + " column " + std::to_string(pos.column);
}

namespace {

// Shortest round-trip digits of d (d finite, non-zero) and the decimal
// exponent of the first digit: d = 0.DIGITS * 10^point.
void shortest_digits(double d, std::string& digits, int& point) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  digits.clear();
  for (char c : mant)
    if (c >= '0' && c <= '9') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  point = exp + 1;
}

}  // namespace

std::string display_float(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  std::string out;
  if (std::signbit(d)) out.push_back('-');
  d = std::fabs(d);
  if (d == 0) return out + "0.0";
  std::string digits;
  int point = 0;
  shortest_digits(d, digits, point);
  const int n = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string quote_debug(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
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
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string describe_float(double d) { return "floating point `" + display_float(d) + "`"; }

std::string describe_string(std::string_view s) { return "string " + quote_debug(s); }

namespace {
// The whole number a double holds, in plain digits.
std::string integer_digits(double d) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", d);
  return buf;
}
}  // namespace

std::string describe_number(Node v) {
  if (const auto d = v.floating(); d && !v.big_integer()) return "floating point `" + format_f64(*d) + "`";
  return describe(v);
}

std::string describe(Node v) {
  switch (v.kind()) {
    case Kind::Null:
      return "unit value";
    case Kind::Boolean:
      return *v.boolean() ? "boolean `true`" : "boolean `false`";
    case Kind::Negative:
      return "integer `" + std::to_string(*v.negative_integer()) + "`";
    case Kind::Unsigned:
      return "integer `" + std::to_string(*v.unsigned_integer()) + "`";
    case Kind::Double:
      if (v.big_integer()) return "integer `" + integer_digits(*v.floating()) + "`";
      return describe_float(*v.floating());
    case Kind::String:
      return describe_string(v.string());
    case Kind::Array:
      return "sequence";
    case Kind::Object:
      return "map";
  }
  return "unit value";
}

std::string invalid_type(std::string_view unexpected, std::string_view expected) {
  return "invalid type: " + std::string(unexpected) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view unexpected, std::string_view expected) {
  return "invalid value: " + std::string(unexpected) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t len, std::string_view expected) {
  return "invalid length " + std::to_string(len) + ", expected " + std::string(expected);
}

std::string quoted(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

std::string one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return "`" + std::string(names[0]) + "`";
  if (names.size() == 2) return "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  return "one of " + quoted(names);
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  if (expected.empty()) return "unknown variant `" + std::string(name) + "`, there are no variants";
  return "unknown variant `" + std::string(name) + "`, expected " + one_of(expected);
}

std::string unknown_field(std::string_view name, std::span<const std::string_view> expected) {
  if (expected.empty()) return "unknown field `" + std::string(name) + "`, there are no fields";
  return "unknown field `" + std::string(name) + "`, expected " + one_of(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

std::string duplicate_field(std::string_view name) { return "duplicate field `" + std::string(name) + "`"; }

}  // namespace quorvexia::engine::json
