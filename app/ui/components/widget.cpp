#include "app/ui/components/widget.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui {

namespace {

float linear_from_gamma(std::uint8_t s) {
  if (s <= 10) return static_cast<float>(s) / 3294.6f;
  return std::pow((static_cast<float>(s) + 14.025f) / 269.025f, 2.4f);
}

std::uint8_t round_byte(float v) {
  return static_cast<std::uint8_t>(std::floor(std::clamp(v, 0.0f, 255.0f) + 0.5f));
}

std::uint8_t gamma_from_linear(float l) {
  if (l <= 0.0f) return 0;
  if (l <= 0.0031308f) return round_byte(3294.6f * l);
  if (l <= 1.0f) return round_byte(269.025f * std::pow(l, 1.0f / 2.4f) - 14.025f);
  return 255;
}

}  // namespace

Color32 fade_linear(Color32 c, float factor) {
  return {gamma_from_linear(linear_from_gamma(c.r) * factor),
          gamma_from_linear(linear_from_gamma(c.g) * factor),
          gamma_from_linear(linear_from_gamma(c.b) * factor), round_byte(c.a / 255.0f * factor * 255.0f)};
}

Color32 scale_channels(Color32 c, float factor) {
  auto s = [factor](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * factor + 0.5f), 0, 255));
  };
  return {s(c.r), s(c.g), s(c.b), s(c.a)};
}

Id place_id(std::string_view kind, Vec2 position) {
  const std::uint64_t n = (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(position.x)) << 32) |
                          std::bit_cast<std::uint32_t>(position.y);
  return Id::of(kind, n);
}

void activate_from_keyboard(toolkit::Ui& ui, Response& r) {
  if (!r.has_focus) return;
  if (ui.input().take_key(toolkit::Key::Enter) || ui.input().take_key(toolkit::Key::Space))
    r.clicked[0] = true;
}

Response sense_widget(Region& region, Rect rect, Id id) {
  using toolkit::Sense;
  Response r = region.ui.interact(rect, id, region.enabled ? Sense::click().focusable() : Sense::hover());
  r.enabled = region.enabled;
  if (region.enabled) activate_from_keyboard(region.ui, r);
  return r;
}

LineText measure_line(toolkit::Ui& ui, std::string_view family, float size, std::string_view text) {
  LineText line{text, family, size, {0.0f, size}, nullptr};
  if (toolkit::FontRegistry* fonts = ui.fonts(); fonts && fonts->has_family(family)) {
    line.extent = toolkit::TextLayout::measure(*fonts, family, size, size, text);
    line.font = fonts->font(family, size);
  }
  return line;
}

void paint_line(toolkit::Ui& ui, const LineText& line, Vec2 top_left, Color32 color) {
  if (line.text.empty()) return;
  toolkit::Paint(ui).text(top_left, line.font, line.size, color, line.text);
}

}  // namespace quorvexia::app::ui
