#include "app/ui/components/broken_badge.hpp"

#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::broken_badge {

void paint(toolkit::Ui& ui, Vec2 anchor) {
  const Vec2 centre = anchor + kCentreOffset;
  toolkit::Paint(ui).fill_circle(centre, kRadius, kDisc);
  const LineText glyph =
      measure_line(ui, icon_font::kBoldFamily, kGlyphSize, icon_font::icons::warning.glyph());
  paint_line(ui, glyph, centre - glyph.extent * 0.5f, roles::warning(*theme::current()));
}

}  // namespace quorvexia::app::ui::broken_badge
