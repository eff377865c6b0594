#pragma once

// UTF-8 checks and decoding for text that comes from files: font glyph names,
// file names, channel assignments.

#include <cstddef>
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

// Unicode White_Space: the ASCII blanks, NEL, no-break spaces, the
// typographic spaces, the line and paragraph separators, the ideographic space.
bool is_unicode_white_space(char32_t c);

// The byte length of the white-space character `text` starts with; 0 when it
// starts with anything else, an invalid sequence included.
std::size_t white_space_length(std::string_view text);

// `text` without the white space at its end.
std::string_view trim_trailing_unicode_whitespace(std::string_view text);

// `text` without the white space at either end.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace quorvexia::engine
