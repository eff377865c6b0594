// Catalogue search: whether a catalogue entry matches what the user typed in
// the add-node menu (or a client sent the control API), and how well. Lower
// ranks are better. Callers pass the query trimmed and in lower case; it is
// compared byte for byte with lower-cased titles, descriptions and setting
// names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph::catalog::search {

// Rank of an entry for a whole query: 0 for an empty query; the phrase rank
// of the whole query when it matches as one phrase; otherwise, word by word,
// 7 × (1 + min(unmatched words, 30)) + the best rank of a matching word.
// None when no word matches (a query of white space only has no words).
std::optional<std::uint8_t> search_rank(const NodeKind& kind, std::string_view description,
                                        std::string_view query);

// Rank 0 to 6 of one phrase: the title equals it (0), starts with it (1),
// contains it (2); an alias starts with it (3); the description or one of
// its words starts with it (4); the description contains it (5); a setting
// name or one of its words starts with it (6). None otherwise.
std::optional<std::uint8_t> phrase_rank(const NodeKind& kind, std::string_view description,
                                        std::string_view phrase);

// Whether a word of the text (the text cut at every character that is not a
// Unicode letter or digit) is at least as long as the prefix and begins
// with it, byte for byte.
bool has_word_starting(std::string_view text, std::string_view prefix);

// The names a kind's settings are known by, as shown (not lower-cased): for
// the kind and then each of its port variants, every input's key and label,
// then every configuration field's label and path keys. May repeat texts.
std::vector<std::string_view> setting_names(const NodeKind& kind);

// The other words a kind is found by ("tint", "hue" for Colorize); empty for
// most kinds.
std::span<const std::string_view> aliases(const NodeKind& kind);

}  // namespace quorvexia::engine::graph::catalog::search
