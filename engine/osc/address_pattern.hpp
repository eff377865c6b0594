#pragma once

// OSC address patterns: whether a received address satisfies a pattern
// written in a mapping or an OSC input node. Segments of exactly "*" match one
// segment, "**" any number of segments; every other segment is literal and
// compared with ASCII case folding only.

#include <cstddef>
#include <span>
#include <string_view>

namespace quorvexia::engine::osc {

// The most segments a pattern or an address may have. Longer ones match
// nothing: real addresses have a handful of segments, and the limit keeps a
// match's work and memory fixed (it runs on the show thread).
inline constexpr std::size_t max_segments = 128;

// Matches the pattern's segments against the address's segments, both in
// order and without empty segments. Time grows with the product of the two
// lengths, however many "**" the pattern holds; nothing is allocated.
bool match_parts(std::span<const std::string_view> pattern, std::span<const std::string_view> address);

// Splits both texts at "/", drops empty segments and matches them. The address
// holds no wildcards: a star in it is an ordinary character. A pattern over
// the segment limit is reported once (per distinct pattern) as a warning.
bool address_pattern_matches(std::string_view pattern, std::string_view address);

}  // namespace quorvexia::engine::osc
