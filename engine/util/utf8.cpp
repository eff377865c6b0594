#include "engine/util/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace quorvexia::engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the sequence at `i`; returns its length, or the length of its
// maximal invalid prefix (at least 1) with `ok` cleared.
std::size_t next(std::string_view s, std::size_t i, char32_t& c, bool& ok) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  ok = true;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t len;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ok = false;
    return 1;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) {
      ok = false;
      return k;
    }
    const std::uint8_t b = byte(i + k);
    if (b < lo || b > hi) {
      ok = false;
      return k;
    }
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | (b & 0x3F);
  }
  return len;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    bool ok;
    i += next(text, i, c, ok);
    if (!ok) return false;
  }
  return true;
}

std::u32string decode_utf8_lossy(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    bool ok;
    i += next(text, i, c, ok);
    out.push_back(ok ? c : kReplacement);
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string to_utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    bool ok;
    const std::size_t n = next(text, i, c, ok);
    if (ok) {
      out.append(text.substr(i, n));
    } else {
      append_utf8(out, kReplacement);
    }
    i += n;
  }
  return out;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::size_t white_space_length(std::string_view text) {
  if (text.empty()) return 0;
  char32_t c;
  bool ok;
  const std::size_t len = next(text, 0, c, ok);
  return ok && is_unicode_white_space(c) ? len : 0;
}

std::string_view trim_trailing_unicode_whitespace(std::string_view text) {
  // A character is at most four bytes: try the shortest tail that decodes
  // whole as white space.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::size_t n = 1; n <= 4 && n <= text.size(); ++n) {
      if (white_space_length(text.substr(text.size() - n)) == n) {
        text.remove_suffix(n);
        trimmed = true;
        break;
      }
    }
  }
  return text;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  while (const std::size_t n = white_space_length(text)) text.remove_prefix(n);
  return trim_trailing_unicode_whitespace(text);
}

}  // namespace quorvexia::engine
