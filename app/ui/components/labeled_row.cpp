#include "app/ui/components/labeled_row.hpp"

#include <algorithm>
#include <cmath>

#include "app/ui/components/a11y.hpp"
#include "app/ui/components/help.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui {

LabeledRowResult LabeledRow::show(Region& region, FnRef<void(Region&)> content) {
  namespace lr = labeled_row;
  toolkit::Ui& ui = region.ui;
  const auto palette = theme::current();
  LabeledRowResult out;

  // The label laid out once per row and kept, so a steady frame rebuilds it
  // in place without allocating.
  toolkit::TextLayout* layout = nullptr;
  float column_height = lr::kInteractiveHeight;
  const Vec2 top = region.lay.remaining().min;
  const Id label_id = place_id("labeled_row.label", top);
  if (!label_.empty()) {
    if (toolkit::FontRegistry* fonts = ui.fonts(); fonts && fonts->has_family(theme::styles::kMediumFamily)) {
      layout = &ui.memory().get_or_insert<toolkit::TextLayout>(label_id.with("layout"));
      const toolkit::TextRun run{theme::styles::kMediumFamily, lr::kLabelSize, lr::kLabelLineHeight,
                                 roles::text_secondary(*palette), label_};
      layout->build(*fonts, run, {.wrap_width = label_width_, .max_lines = 2});
      const float h = layout->size().y;
      column_height = std::isnan(h) ? lr::kInteractiveHeight : std::max(h, lr::kInteractiveHeight);
    }
  }
  const float height = std::max(lr::kMinHeight, column_height);
  const Rect row = region.lay.allocate(Vec2{region.lay.available().x, height});
  out.response = ui.interact(row, place_id("labeled_row", row.min), toolkit::Sense::hover());
  const float cy = row.center().y;

  float x = row.min.x;
  if (!label_.empty()) {
    const Rect column{{x, cy - column_height * 0.5f}, {x + label_width_, cy + column_height * 0.5f}};
    toolkit::Sense sense = sense_;
    if (!region.enabled) sense = toolkit::Sense::hover();
    out.label = ui.interact(column, label_id, sense);
    out.label.enabled = region.enabled;
    if (layout) {
      // Each row against the column's right edge; the block centred.
      toolkit::Paint paint(ui);
      const float block_top = cy - layout->size().y * 0.5f;
      const auto glyphs = layout->glyphs();
      for (const auto& line : layout->lines()) {
        if (line.glyph_count == 0) continue;
        const auto& first = glyphs[line.first_glyph];
        const auto& last = glyphs[line.first_glyph + line.glyph_count - 1];
        const std::string_view text = layout->text().substr(first.byte, last.byte + last.bytes - first.byte);
        const LineText measured = measure_line(ui, theme::styles::kMediumFamily, lr::kLabelSize, text);
        paint.text({column.max.x - line.width, block_top + line.top}, measured.font, lr::kLabelSize,
                   roles::text_secondary(*palette), text);
      }
    }
    if (A11yTree* tree = A11yTree::active(ui)) {
      A11yNode& node = tree->node(out.label.id);
      node.role = A11yRole::Label;
      node.enabled = region.enabled;
      node.label.assign(label_);
    }
    if (help_)
      ::quorvexia::app::ui::help(ui, out.label, *help_);
    else if (layout && layout->elided())
      help_ui(ui, out.label, [this](Region& tip) { help_label(tip, label_); });
    x = column.max.x + lr::kItemSpacing + lr::kLabelGap;
  } else {
    out.label = ui.interact(Rect{{x, cy}, {x, cy}}, label_id, toolkit::Sense::hover());
    x += lr::kItemSpacing;
  }

  // The content gets the rest of the row, its controls centred on the row's
  // middle.
  const Rect rest{{x, cy - lr::kInteractiveHeight * 0.5f - 1.0f}, {row.max.x, row.max.y}};
  toolkit::Lay lay = toolkit::Lay::row(rest, lr::kItemSpacing);
  Region inner = region.with(lay);
  content(inner);
  return out;
}

}  // namespace quorvexia::app::ui
