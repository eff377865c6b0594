// The keyboard and filtering logic of the dropdown: the per-popup navigation
// record, the pass that takes navigation keys and type-ahead text out of the
// frame's input, the highlight mover, the filter's tokens and matcher and
// the type-ahead lookup. Everything but `take_keys` is plain logic over the
// rows the popup shows (their labels and enabled flags, in display order;
// headers and separators are not rows).
//
// Letter case folds for A-Z only, so a byte offset found in a lowered copy is
// valid in the label it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui {

// The type-ahead buffer empties when this long passed since its last change.
inline constexpr double kTypeAheadSeconds = 0.6;

enum class NavKey : std::uint8_t { Down, Up, PageDown, PageUp, Home, End };

struct KeyOutcome {
  std::vector<NavKey> nav;
  bool enter = false;
  // The type-ahead buffer changed this frame (typed text or Backspace).
  bool typed = false;
};

// One open dropdown popup's navigation, kept in widget memory under the
// popup's id while it is open and dropped when it closes.
struct DropdownState {
  std::optional<std::size_t> highlighted;
  std::string type_ahead;
  double type_ahead_at = 0.0;
  std::string query;
  std::optional<toolkit::Vec2> last_pointer;

  // Takes this frame's navigation keys (and, without a filter field, its
  // typed text) out of the input; everything else stays for other widgets.
  KeyOutcome take_keys(toolkit::Ui& ui, bool filterable);
};

// A row as navigation sees it.
struct NavRow {
  std::string_view label;
  bool enabled = true;
};

// The highlight after one move; moves only between enabled rows.
std::optional<std::size_t> step(std::span<const NavRow> rows, std::optional<std::size_t> current, NavKey key,
                                std::size_t page);

// The query split at white space, A-Z lowered.
std::vector<std::string> query_tokens(std::string_view query);
// Byte range emphasised in the label.
struct MatchRange {
  std::size_t start = 0;
  std::size_t length = 0;
  friend bool operator==(const MatchRange&, const MatchRange&) = default;
};
// Whether every token occurs in the label (A-Z folded); the range of the
// first token's leftmost occurrence. No tokens: nullopt.
std::optional<MatchRange> filter_match(std::string_view label, std::span<const std::string> tokens);
// The first enabled row whose label starts with the buffer, else the first
// that contains it: its index and where the buffer starts in its label.
struct TypeAheadHit {
  std::size_t row = 0;
  std::size_t start = 0;
  friend bool operator==(const TypeAheadHit&, const TypeAheadHit&) = default;
};
std::optional<TypeAheadHit> type_ahead_row(std::span<const NavRow> rows, std::string_view buffer);

// A-Z lowered, every other byte kept.
char fold_ascii(char c);
// Where `needle` (already folded) first occurs in `haystack` folded.
std::optional<std::size_t> find_folded(std::string_view haystack, std::string_view needle);

}  // namespace quorvexia::app::ui
