#pragma once

// OSC scopes: the families of the built-in address space by which the
// address catalogue is filtered ("/info/clip"), and the family of an address
// or a control target. The catalogue reply and the mapping lists share them.
//
// Thread ownership: pure functions; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/control/target.hpp"

namespace quorvexia::runtime {

enum class OscScope : std::uint8_t { All, Clip, Output, Group, Bpm, Cue, Timecode };

// The scope words, by scope; All has none.
inline constexpr std::array<std::string_view, 7> kOscScopeWords{"", "clip", "output", "group",
                                                                "bpm", "cue", "timecode"};

// The scope a word names (ASCII case folded); none for a word that names none.
std::optional<OscScope> osc_scope_from_word(std::string_view word);

// The family of an address: "/clip/..." is "clip", compared without ASCII
// case from the first character, the trailing slash included ("/clip" alone
// has none).
std::optional<std::string_view> address_category(std::string_view address);

// The family of a target; none for the bank shifts.
std::optional<std::string_view> target_category(const ControlTarget& target);

// All matches everything, no category included; another scope matches its
// own word exactly.
bool matches_scope(std::optional<std::string_view> category, OscScope scope);

}  // namespace quorvexia::runtime
