// Icons as text: a glyph of the icon font in a label, at the program's icon
// sizes, and the icon-with-text rows that recur across dialogs, hints and
// tours. Colours come from the palette in force.
#pragma once

#include <string_view>

#include "app/ui/icon_font/icon.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
class Lay;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui::theme {

using icon_font::Icon;

// The icon beside text (14), a larger icon (20), a filled status icon (14);
// the caller sets the colour.
styles::RichText icon_text(const Icon& icon);
styles::RichText large_icon_text(const Icon& icon);
styles::RichText filled_icon_text(const Icon& icon);

// The families for painting a glyph directly with a font of the painter's size.
inline constexpr std::string_view regular_family() { return icon_font::kRegularFamily; }
inline constexpr std::string_view bold_family() { return icon_font::kBoldFamily; }

// Shows rich text as a label at the next place of `lay`; returns its rectangle.
toolkit::Rect label(toolkit::Ui& ui, toolkit::Lay& lay, const styles::RichText& text);

// ---- icon rows: each lays out a row in `lay` (a left-to-right row) ----------
// The DAC selector's warning: the icon alone.
void dac_selector_warning(toolkit::Ui& ui, toolkit::Lay& row);
// A layer source's file warning: the icon and the message at 10.
void file_input_warning(toolkit::Ui& ui, toolkit::Lay& row, std::string_view message);
// A floating window's header: the window icon and its title.
void floating_window_header(toolkit::Ui& ui, toolkit::Lay& row, std::string_view title);
// An onboarding hint's header: the info icon and the semibold title.
void onboarding_hint_header(toolkit::Ui& ui, toolkit::Lay& row, std::string_view title);
// A tour card's explanation, a finished step, and the finished checklist.
void tour_explanation(toolkit::Ui& ui, toolkit::Lay& row, std::string_view text);
void tour_step_done(toolkit::Ui& ui, toolkit::Lay& row);
void tours_all_done(toolkit::Ui& ui, toolkit::Lay& row);

// The status cell of a MIDI device row: 40 wide, the enable check box when the
// row offers one, then the status icon (filled while connected) while the
// device is enabled, a blank while it is not. Returns the box's state after
// this frame's click, which the settings window turns into its action.
bool midi_status_cell(toolkit::Ui& ui, toolkit::Lay& row, toolkit::Id id, bool enabled, bool connected,
                      bool offers_checkbox);

inline constexpr float kMidiStatusColumnWidth = 40.0f;

}  // namespace quorvexia::app::ui::theme
