#pragma once

// UTF-8 checks and decoding for text that comes from files: font glyph names,
// file names, channel assignments.

#include <string>
#include <string_view>

namespace quorvexia::engine {

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The code points of `text`; every invalid sequence becomes one U+FFFD (a
// maximal invalid prefix counts as one sequence).
std::u32string decode_utf8_lossy(std::string_view text);

// `text` with every invalid sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view text);

// Appends the UTF-8 form of code point `c`.
void append_utf8(std::string& out, char32_t c);

}  // namespace quorvexia::engine
