// A choice among a few large options shown as cards: an icon, a title and a
// wrapped description, in a grid of equal columns whose rows are as high as
// their tallest description. The grid paints and reports clicks; the dialog
// form adds a keyboard highlight (arrows, Enter) that starts on the first
// card each time the dialog appears.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/ui/components/widget.hpp"
#include "app/ui/icon_font/icon.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui {

struct Card {
  icon_font::Icon icon;
  std::string_view title;
  std::string_view description;
};

namespace card_picker {

inline constexpr float kIconLeft = 14.0f;
inline constexpr float kTextLeft = 46.0f;
inline constexpr float kTitleTop = 12.0f;
inline constexpr float kDescriptionTop = 30.0f;
inline constexpr float kWrapInset = 60.0f;
inline constexpr float kRowChrome = 42.0f;
inline constexpr float kGap = 8.0f;
inline constexpr float kRadius = 8.0f;
inline constexpr float kIconSize = 20.0f;
inline constexpr float kTitleSize = 14.0f;
inline constexpr float kDescriptionSize = 12.0f;
inline constexpr float kDescriptionLineHeight = 16.0f;
inline constexpr std::size_t kDialogColumns = 2;
inline constexpr float kDialogCardWidth = 180.0f;
inline constexpr float kDialogWidth = 392.0f;
inline constexpr float kDialogMargin = 12.0f;
inline constexpr Color32 kDialogHighlight = Color32::opaque(56, 58, 60);

struct CardRows {
  std::vector<toolkit::TextLayout> descriptions;
  std::vector<float> heights;
};

struct CardGridResponse {
  std::optional<std::size_t> clicked;
  float height = 0.0f;
};

// `columns` at least 1.
CardRows layout_rows(toolkit::Ui& ui, std::span<const Card> cards, std::size_t columns, float card_width);
// Paints the grid at `origin` and takes its size from the region's layout.
CardGridResponse render_grid(Region& region, std::span<const Card> cards, std::size_t columns, Vec2 origin,
                             float card_width, Color32 highlight, bool keyboard_highlight, std::size_t highlighted);
// The two-column dialog grid; the card chosen this frame by click or Enter.
// `id` keys the dialog's highlight; without cards nothing is chosen.
std::optional<std::size_t> render_dialog(Region& region, Id id, std::span<const Card> cards);

}  // namespace card_picker

}  // namespace quorvexia::app::ui
