// Frameless buttons of one icon glyph whose colour shows their state: tool
// buttons and toggles in the layout flow, buttons at a caller's rectangle
// (window close buttons) and the red delete button.
#pragma once

#include <optional>

#include "app/ui/components/widget.hpp"
#include "app/ui/icon_font/icon.hpp"

namespace quorvexia::app::ui::icon_button {

inline constexpr float kGlyphSize = 14.0f;
inline constexpr float kLargeGlyphSize = 18.0f;
inline constexpr float kSize = 20.0f;
inline constexpr float kLargeSize = 24.0f;
// The idle delete button: the danger colour at 80 % in every channel.
inline constexpr float kDangerIdleFactor = 0.8f;

void paint_icon(Region& region, Rect rect, const icon_font::Icon& icon, bool large, Color32 color);
// Reports an enabled, unlabelled button with the given selection state.
void announce_button(toolkit::Ui& ui, const Response& response, std::optional<bool> selected);

Response icon_button_toggle(Region& region, const icon_font::Icon& icon, bool large, bool on);
Response icon_button(Region& region, const icon_font::Icon& icon);
// Outside the layout flow, at `rect`, under the caller's stable `id`.
Response icon_button_at(Region& region, Id id, const icon_font::Icon& icon, bool large, Rect rect);
// The trash-can button; no disabled look, no cursor change.
Response icon_button_danger(Region& region);

}  // namespace quorvexia::app::ui::icon_button
