#pragma once

// OSC address patterns: whether a received address satisfies a pattern
// written in a mapping or an OSC input node. Segments of exactly "*" match one
// segment, "**" any number of segments; every other segment is literal and
// compared with ASCII case folding only.

#include <span>
#include <string_view>

namespace quorvexia::engine::osc {

// Matches the pattern's segments against the address's segments, both in
// order and without empty segments.
bool match_parts(std::span<const std::string_view> pattern, std::span<const std::string_view> address);

// Splits both texts at "/", drops empty segments and matches them. The address
// holds no wildcards: a star in it is an ordinary character.
bool address_pattern_matches(std::string_view pattern, std::string_view address);

}  // namespace quorvexia::engine::osc
