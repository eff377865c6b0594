// One icon of the program's icon font: a code point of the private use area,
// drawn as text in one of the icon families.
#pragma once

#include <array>
#include <string_view>

namespace quorvexia::app::ui::icon_font {

class Icon {
 public:
  // Icon code points lie in U+E000..U+EFFF: three bytes of UTF-8.
  constexpr explicit Icon(char32_t codepoint)
      : codepoint_(codepoint),
        utf8_{static_cast<char>(0xE0 | (codepoint >> 12)), static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F)),
              static_cast<char>(0x80 | (codepoint & 0x3F)), '\0'} {}

  constexpr char32_t codepoint() const { return codepoint_; }
  // The glyph as text (one character).
  constexpr std::string_view glyph() const { return {utf8_.data(), 3}; }

  friend constexpr bool operator==(const Icon&, const Icon&) = default;

 private:
  char32_t codepoint_;
  std::array<char, 4> utf8_;
};

}  // namespace quorvexia::app::ui::icon_font
