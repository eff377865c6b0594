// What every widget of the kit shares: the region it is added to (the frame,
// the layout filling it and whether it is enabled), the linear fade of
// disabled looks, keyboard activation, ids taken from a widget's place, and
// one-line text measured and painted in a named family.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/input/response.hpp"
#include "app/ui/toolkit/paint/color.hpp"

struct ImFont;

namespace quorvexia::app::ui::toolkit {
class Ui;
class Lay;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui {

using toolkit::Color32;
using toolkit::Id;
using toolkit::Rect;
using toolkit::Response;
using toolkit::Vec2;

// The layout region a widget is added to. A disabled region's widgets sense
// no clicks and draw their disabled look.
struct Region {
  toolkit::Ui& ui;
  toolkit::Lay& lay;
  bool enabled = true;

  // The same frame and enabled flag over another layout.
  Region with(toolkit::Lay& other) const { return {ui, other, enabled}; }
};

// The colour converted to linear premultiplied RGBA (sRGB transfer on the
// colour channels, alpha linear), all four channels times `factor`, and
// converted back: the disabled looks' 60 % and 40 %.
Color32 fade_linear(Color32 color, float factor);
// Each of the four stored channels times `factor`, rounded to nearest and
// kept in 0..255.
Color32 scale_channels(Color32 color, float factor);

// The id of an unnamed widget: its kind and where it stands, so hover and
// press follow the widget's place in the layout.
Id place_id(std::string_view kind, Vec2 position);

// Marks a focused widget clicked when this frame holds Enter or Space for it
// (the key is taken, so no later widget sees it).
void activate_from_keyboard(toolkit::Ui& ui, Response& response);

// Senses `rect` as a widget of `region`: clicks and keyboard focus when the
// region is enabled, hover only when not; the response carries the flag.
Response sense_widget(Region& region, Rect rect, Id id);

// One line of text in `family` at `size` points: its size (the line is
// `size` high) and the font to paint it with (null while the family is
// missing, as in a frame without fonts).
struct LineText {
  std::string_view text;
  std::string_view family;
  float size = 0.0f;
  Vec2 extent;
  ImFont* font = nullptr;
};
LineText measure_line(toolkit::Ui& ui, std::string_view family, float size, std::string_view text);
void paint_line(toolkit::Ui& ui, const LineText& line, Vec2 top_left, Color32 color);

}  // namespace quorvexia::app::ui
