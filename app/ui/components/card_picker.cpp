#include "app/ui/components/card_picker.hpp"

#include <algorithm>

#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

namespace quorvexia::app::ui::card_picker {

namespace {

// The toolkit's proportional family.
constexpr std::string_view kFamily = "sans";

// The pass the dialog was last shown in and its keyboard highlight.
struct DialogMemory {
  std::uint64_t pass = 0;
  std::size_t highlighted = 0;
};

bool contains_inclusive(Rect r, Vec2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

}  // namespace

CardRows layout_rows(toolkit::Ui& ui, std::span<const Card> cards, std::size_t columns, float card_width) {
  columns = std::max<std::size_t>(columns, 1);
  CardRows out;
  out.descriptions.resize(cards.size());
  const auto palette = theme::current();
  toolkit::FontRegistry* fonts = ui.fonts();
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (fonts && fonts->has_family(kFamily))
      out.descriptions[i].build(*fonts,
                                toolkit::TextRun{kFamily, kDescriptionSize, kDescriptionLineHeight,
                                                 roles::text_secondary(*palette), cards[i].description},
                                {.wrap_width = card_width - kWrapInset});
  const std::size_t rows = (cards.size() + columns - 1) / columns;
  for (std::size_t r = 0; r < rows; ++r) {
    float tallest = 0.0f;
    for (std::size_t c = 0; c < columns && r * columns + c < cards.size(); ++c)
      tallest = std::max(tallest, out.descriptions[r * columns + c].size().y);
    out.heights.push_back(tallest + kRowChrome);
  }
  return out;
}

CardGridResponse render_grid(Region& region, std::span<const Card> cards, std::size_t columns, Vec2 origin,
                             float card_width, Color32 highlight, bool keyboard_highlight, std::size_t highlighted) {
  toolkit::Ui& ui = region.ui;
  columns = std::max<std::size_t>(columns, 1);
  const CardRows rows = layout_rows(ui, cards, columns, card_width);
  const auto pointer = ui.pointer();
  const auto palette = theme::current();
  toolkit::Paint paint(ui);
  CardGridResponse out;
  float top = origin.y;
  for (std::size_t r = 0; r < rows.heights.size(); ++r) {
    const float bottom = top + rows.heights[r];
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t index = r * columns + c;
      if (index >= cards.size()) break;
      const float left = origin.x + static_cast<float>(c) * (card_width + kGap);
      const Rect rect{{left, top}, {left + card_width, bottom}};
      const Response resp = ui.interact(rect, place_id("card_picker", origin).with("card", index),
                                        region.enabled ? toolkit::Sense::click() : toolkit::Sense::hover());
      const bool lit =
          (pointer && contains_inclusive(rect, *pointer)) || (keyboard_highlight && index == highlighted);
      if (lit) paint.fill_rect(rect, highlight, toolkit::CornerRadii::all(kRadius));
      const Card& card = cards[index];
      const LineText icon = measure_line(ui, icon_font::kRegularFamily, kIconSize, card.icon.glyph());
      paint_line(ui, icon, {left + kIconLeft, rect.center().y - icon.extent.y * 0.5f},
                 lit ? roles::text_primary(*palette) : roles::text_secondary(*palette));
      const LineText title = measure_line(ui, kFamily, kTitleSize, card.title);
      paint_line(ui, title, {left + kTextLeft, top + kTitleTop}, roles::text_primary(*palette));
      rows.descriptions[index].paint(paint, {left + kTextLeft, top + kDescriptionTop});
      if (resp.clicked_primary()) out.clicked = index;
    }
    top = bottom + kGap;
  }
  for (const float h : rows.heights) out.height += h + kGap;
  if (!rows.heights.empty()) out.height -= kGap;
  const float width =
      static_cast<float>(columns) * card_width + static_cast<float>(columns - 1) * kGap;
  region.lay.allocate(Vec2{width, out.height});
  return out;
}

std::optional<std::size_t> render_dialog(Region& region, Id id, std::span<const Card> cards) {
  using toolkit::Key;
  toolkit::Ui& ui = region.ui;
  const Rect rest = region.lay.remaining();
  toolkit::Lay column =
      region.lay.child(Rect{rest.min, {rest.min.x + kDialogWidth, rest.max.y}}, toolkit::Direction::TopDown, 0.0f);

  DialogMemory& memory = ui.memory().get_or_insert<DialogMemory>(id.with("card_dialog"));
  const std::uint64_t now = ui.frame();
  const std::uint64_t last = memory.pass;
  memory.pass = now;
  std::size_t index = now > last + 1 ? 0 : memory.highlighted;

  std::optional<std::size_t> chosen;
  if (!cards.empty()) {
    const auto last_card = static_cast<long>(cards.size() - 1);
    auto move = [&](long by) { index = static_cast<std::size_t>(std::clamp(static_cast<long>(index) + by, 0L, last_card)); };
    index = std::min<std::size_t>(index, cards.size() - 1);
    if (ui.input().key_pressed(Key::Right)) move(1);
    if (ui.input().key_pressed(Key::Left)) move(-1);
    if (ui.input().key_pressed(Key::Down)) move(2);
    if (ui.input().key_pressed(Key::Up)) move(-2);
    if (ui.input().key_pressed(Key::Enter)) chosen = index;
  }
  memory.highlighted = index;

  column.allocate(kDialogMargin);
  const Rect inner = column.remaining();
  toolkit::Lay grid = column.child(Rect{{inner.min.x + kDialogMargin, inner.min.y}, {inner.max.x - kDialogMargin, inner.max.y}},
                                   toolkit::Direction::TopDown, 0.0f);
  Region grid_region = region.with(grid);
  const CardGridResponse r = render_grid(grid_region, cards, kDialogColumns, grid.remaining().min, kDialogCardWidth,
                                         kDialogHighlight, true, index);
  column.allocate(r.height + kDialogMargin);
  region.lay.allocate(Vec2{kDialogWidth, column.used().height()});
  if (r.clicked) chosen = r.clicked;
  return chosen;
}

}  // namespace quorvexia::app::ui::card_picker
