// The palette entries the widget kit reads, named by their role. The
// palette keeps its colours by position; these accessors are the one place
// that says which position plays which role for buttons, icons, boards and
// badges, so every widget reads a role and never a position.
#pragma once

#include "app/ui/theme/colors.hpp"

namespace quorvexia::app::ui::roles {

using theme::ThemeColors;
using toolkit::Color32;

// Text and state colours.
inline Color32 accent(const ThemeColors& t) { return t.accent; }
inline Color32 text_primary(const ThemeColors& t) { return t.text; }
inline Color32 text_secondary(const ThemeColors& t) { return t.text_secondary; }
inline Color32 text_muted(const ThemeColors& t) { return t.focused_prose; }
inline Color32 text_faint(const ThemeColors& t) { return t.icon_067; }
inline Color32 danger(const ThemeColors& t) { return t.danger; }
inline Color32 warning(const ThemeColors& t) { return t.warning; }
// The drop-target green that tints a parameter drag.
inline Color32 drop_green(const ThemeColors& t) { return t.success; }

// Icon glyphs.
inline Color32 icon_idle(const ThemeColors& t) { return t.icon_071; }
inline Color32 icon_disabled(const ThemeColors& t) { return t.icon_072; }
inline Color32 icon_hover(const ThemeColors& t) { return t.icon_073; }

// Board headers: three consecutive tones, the first two indexed by the
// board's active flag, the third the title.
inline Color32 board_caret(const ThemeColors& t) { return t.icon_068; }
inline Color32 board_caret_active(const ThemeColors& t) { return t.icon_069; }
inline Color32 board_title(const ThemeColors& t) { return t.icon_070; }
inline Color32 board_caret_tone(const ThemeColors& t, bool active) {
  return active ? board_caret_active(t) : board_caret(t);
}
// The line between boards.
inline Color32 board_separator(const ThemeColors& t) { return t.border; }

inline Color32 badge_bg(const ThemeColors& t) { return t.icon_075; }
inline Color32 badge_text(const ThemeColors& t) { return t.icon_076; }

inline Color32 card_bg(const ThemeColors& t) { return t.window_bg; }
inline Color32 border_emphasis(const ThemeColors& t) { return t.modal_083; }
inline Color32 panel_divider(const ThemeColors& t) { return t.window_border; }

// Form inputs: the value field's box, its borders by state, and its texts.
inline Color32 input_bg(const ThemeColors& t) { return t.value_input_113; }
inline Color32 input_border(const ThemeColors& t) { return t.value_input_114; }
inline Color32 input_border_hover(const ThemeColors& t) { return t.value_input_115; }
inline Color32 input_border_focus(const ThemeColors& t) { return t.value_input_116; }
inline Color32 input_placeholder(const ThemeColors& t) { return t.value_input_117; }
inline Color32 input_affix(const ThemeColors& t) { return t.muted_017; }
inline Color32 input_value(const ThemeColors& t) { return t.icon_077; }

// The large text box of dialogs.
inline Color32 large_input_bg(const ThemeColors& t) { return t.caution_027; }
inline Color32 large_input_border(const ThemeColors& t) { return t.widget_bg; }
inline Color32 large_input_border_hover(const ThemeColors& t) { return t.widget_bg_hover; }
inline Color32 large_input_border_focus(const ThemeColors& t) { return t.text_secondary; }
inline Color32 large_input_placeholder(const ThemeColors& t) { return t.muted_017; }
// Field captions.
inline Color32 form_label(const ThemeColors& t) { return t.text_secondary; }

// The rotary dial: track, value arc and marker, disabled look, automation.
inline Color32 dial_track(const ThemeColors& t) { return t.widget_bg; }
inline Color32 dial_arc(const ThemeColors& t) { return t.caution_026; }
inline Color32 dial_marker(const ThemeColors& t) { return t.accent; }
inline Color32 control_disabled(const ThemeColors& t) { return t.widget_bg_active; }
inline Color32 automation(const ThemeColors& t) { return t.warning; }

// The switch: its track off and on, and its knob.
inline Color32 switch_track_off(const ThemeColors& t) { return t.widget_bg_hover; }
inline Color32 switch_track_on(const ThemeColors& t) { return t.switch_on; }
inline Color32 switch_knob(const ThemeColors& t) { return t.switch_knob; }

// The slider's track (56, 58, 60 in the dark palette).
inline Color32 slider_track(const ThemeColors& t) { return t.caution_027; }

// Block buttons.
inline Color32 block_primary_bg(const ThemeColors& t) { return t.list_124; }
inline Color32 block_primary_bg_hover(const ThemeColors& t) { return t.list_125; }
inline Color32 block_primary_text(const ThemeColors& t) { return t.list_126; }
inline Color32 block_primary_bg_disabled(const ThemeColors& t) { return t.list_127; }
inline Color32 block_primary_text_disabled(const ThemeColors& t) { return t.list_128; }
inline Color32 block_secondary_bg(const ThemeColors& t) { return t.list_137; }
inline Color32 block_secondary_bg_hover(const ThemeColors& t) { return t.list_138; }
inline Color32 block_secondary_text(const ThemeColors& t) { return t.list_139; }
inline Color32 block_secondary_border(const ThemeColors& t) { return t.list_140; }
inline Color32 block_ghost_bg_hover(const ThemeColors& t) { return t.list_141; }

// Push buttons, by variant.
inline Color32 button_bg(const ThemeColors& t) { return t.button_144; }
inline Color32 button_bg_hover(const ThemeColors& t) { return t.button_145; }
inline Color32 button_bg_active(const ThemeColors& t) { return t.button_146; }
inline Color32 button_text(const ThemeColors& t) { return t.button_147; }
inline Color32 button_text_hover(const ThemeColors& t) { return t.button_148; }
inline Color32 button_border(const ThemeColors& t) { return t.button_149; }
inline Color32 button_primary_bg(const ThemeColors& t) { return t.button_150; }
inline Color32 button_primary_bg_hover(const ThemeColors& t) { return t.button_151; }
inline Color32 button_primary_bg_active(const ThemeColors& t) { return t.button_152; }
inline Color32 button_primary_text(const ThemeColors& t) { return t.button_153; }
inline Color32 button_accent_bg(const ThemeColors& t) { return t.button_154; }
inline Color32 button_accent_bg_hover(const ThemeColors& t) { return t.button_155; }
inline Color32 button_accent_bg_active(const ThemeColors& t) { return t.button_156; }
inline Color32 button_accent_text(const ThemeColors& t) { return t.button_157; }
inline Color32 button_danger_bg(const ThemeColors& t) { return t.button_158; }
inline Color32 button_danger_bg_hover(const ThemeColors& t) { return t.button_159; }
inline Color32 button_danger_bg_active(const ThemeColors& t) { return t.button_160; }
inline Color32 button_danger_text(const ThemeColors& t) { return t.button_161; }

// Choices: dropdown rows, segments, tabs and menus.
inline Color32 text_disabled(const ThemeColors& t) { return t.icon_067; }
inline Color32 text_bright(const ThemeColors& t) { return t.list_143; }
inline Color32 surface_hover(const ThemeColors& t) { return t.widget_bg_hover; }
inline Color32 surface_selected(const ThemeColors& t) { return t.workspace_011; }
inline Color32 surface_active(const ThemeColors& t) { return t.hover_bg; }
inline Color32 surface_raised(const ThemeColors& t) { return t.workspace_013; }
inline Color32 accent_muted(const ThemeColors& t) { return t.dropdown_filter_highlight; }
inline Color32 segmented_track(const ThemeColors& t) { return t.workspace_002; }
inline Color32 menu_border(const ThemeColors& t) { return t.window_border; }

}  // namespace quorvexia::app::ui::roles
