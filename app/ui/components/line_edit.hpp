// The one-line text editor inside the kit's typed fields: a buffer owned by
// the caller, a caret and selection kept in widget memory, typed characters,
// Backspace, Delete, the arrows, Home, End and Ctrl+A. Enter, Escape and Tab
// give up keyboard focus; Tab also hands focus to the next field that asks
// for it (`take_tab_focus`).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

struct LineEditStyle {
  LineEditStyle(std::string_view family_, float size_, Color32 text_)
      : family(family_), size(size_), text(text_) {}
  std::string_view family;
  float size = 12.0f;
  Color32 text;
  Color32 selection = Color32{60, 90, 140, 255};
  // Shown while the buffer is empty.
  std::string_view hint;
  Color32 hint_color;
};

struct LineEditResult {
  Response response;
  bool text_changed = false;
  bool gained_focus = false;
  bool lost_focus = false;
  // The key that ended editing this frame, if any.
  bool enter = false;
  bool escape = false;
  bool tab = false;
};

// One frame of the editor over `rect` (the text is drawn from its left edge,
// vertically centred). Focus comes from a press on it or `request_focus`.
LineEditResult line_edit(toolkit::Ui& ui, Rect rect, Id id, std::string& buffer, const LineEditStyle& style);

// Selects the whole buffer (caret at its end).
void line_edit_select_all(toolkit::Ui& ui, Id id, std::size_t buffer_size);
// The selection as byte offsets [begin, end).
std::pair<std::uint32_t, std::uint32_t> line_edit_selection(toolkit::Ui& ui, Id id);

// Text without Unicode white space at both ends, or at its start only.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_leading_white_space(std::string_view text);

// Whether a Tab left the previous field this frame or the last; the first
// focusable field to ask takes the focus.
bool take_tab_focus(toolkit::Ui& ui);

}  // namespace quorvexia::app::ui
