#include "app/ui/main_layout/main_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/ui/active_area/active_area.hpp"
#include "app/ui/board/board_separator.hpp"
#include "app/ui/board/services.hpp"
#include "app/ui/components/card_picker.hpp"
#include "app/ui/components/help.hpp"
#include "app/ui/components/icon_button.hpp"
#include "app/ui/components/panel_heading.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/theme/scroll_area.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui {

namespace tk = toolkit;
namespace icons = icon_font::icons;
using engine::clip::InputMode;
using engine::clip::LayerType;
using floating_sidebar::FocusCompanion;

namespace main_layout {

namespace {

constexpr float kSidebarReserve = 376.0f;
constexpr float kMaxColumn = 416.0f;
constexpr float kMinColumn = 300.0f;
constexpr float kPickerTop = 72.0f;
constexpr float kPickerRowGap = 8.0f;
constexpr float kPickerBottom = 24.0f;
constexpr float kPickerSide = 24.0f;
constexpr float kPickerCardWidth = 180.0f;
constexpr float kHeaderLine = 32.0f;
constexpr float kHeaderIconSize = 16.0f;
constexpr float kHeaderGap = 12.0f;
constexpr float kHeaderTextSize = 14.0f;
constexpr float kEdgeZone = 40.0f;
constexpr float kEdgeSpeed = 400.0f;

constexpr std::array<LayerTypeChoice, 9> kChoices = {{
    {"Shape", "Geometric shapes", icons::circle, LayerType::Simple, InputMode::Shape},
    {"Draw", "Freehand", icons::pencil_simple, LayerType::Simple, InputMode::Draw},
    {"Lissajous", "Oscillator patterns", icons::wave_sine, LayerType::Simple, InputMode::Lissajous},
    {"File", "ILDA, SVG, OBJ", icons::file, LayerType::Simple, InputMode::File},
    {"Video Input", "NDI", icons::monitor, LayerType::Simple, InputMode::Ndi},
    {"Text", "Text rendering", icons::text_t, LayerType::Simple, InputMode::Text},
    {"Laser Receiver", "IDN or PONK stream", icons::monitor, LayerType::Simple, InputMode::LaserReceiver},
    {"Node Graph", "Visual programming", icons::flow_arrow, LayerType::NodeGraph, InputMode::Shape},
    {"Mask", "Clips layers below", icons::circle_dashed, LayerType::Mask, InputMode::Shape},
}};

float zero_if_nan(float v) { return std::isnan(v) ? 0.0f : v; }

}  // namespace

TwoColumns two_columns(tk::Rect area) {
  const float available = area.width() - kSidebarReserve;
  const float half = available * 0.5f;
  const float w = std::min(std::min(kMaxColumn, std::max(kMinColumn, half)), std::max(half, 0.0f));
  const float p = std::max(available - 2.0f * w, 0.0f) * 0.5f;
  const float left = area.min.x + p;
  return TwoColumns{w, p, tk::Rect{{left, area.min.y}, {left + w, area.max.y}},
                    tk::Rect{{left + w, area.min.y}, {left + 2.0f * w, area.max.y}}};
}

std::span<const LayerTypeChoice> layer_type_choices() { return kChoices; }

float picker_height(std::span<const float> row_heights) {
  float sum = 0.0f;
  for (float h : row_heights) sum += h;
  const float gaps = row_heights.empty() ? 0.0f : kPickerRowGap * static_cast<float>(row_heights.size() - 1);
  return kPickerTop + sum + gaps + kPickerBottom;
}

tk::Rect picker_panel(tk::Rect area, float height) {
  const float left = area.min.x + std::max(0.0f, zero_if_nan((area.width() - kPickerWidth) * 0.5f));
  const float top = area.min.y + std::max(0.0f, zero_if_nan((area.height() - height) * 0.5f));
  return tk::Rect::from_size({left, top}, {kPickerWidth, height});
}

float drag_scroll_speed(float y, float top, float bottom) {
  if (top <= y && y < top + kEdgeZone) return -kEdgeSpeed * (1.0f - (y - top) / kEdgeZone);
  if (bottom - kEdgeZone < y && y <= bottom) return kEdgeSpeed * (1.0f - (bottom - y) / kEdgeZone);
  return 0.0f;
}

float clamp_scroll(float offset, float delta, float content_height, float inner_height) {
  return std::min(std::max(content_height - inner_height, 0.0f), std::max(0.0f, offset + delta));
}

bool apply_modulation_drag_scroll(tk::Ui& ui, ColumnScroll& scroll, float unconsumed_wheel_y) {
  if (!ModulationDragState::get(ui).dragging) return false;
  const auto pointer = ui.pointer();
  if (!pointer) return false;
  const float v = drag_scroll_speed(pointer->y, scroll.inner.min.y, scroll.inner.max.y) * static_cast<float>(ui.dt());
  const float d = v - unconsumed_wheel_y;
  bool moved = false;
  if (d != 0.0f) {
    const float next = clamp_scroll(scroll.offset, d, scroll.content_height, scroll.inner.height());
    moved = next != scroll.offset;
    scroll.offset = next;
    ui.request_repaint();
  }
  // The scroll keeps animating while the pointer rests in a zone.
  if (v != 0.0f) ui.request_repaint();
  return moved;
}

void note_clip_deck(tk::Ui& ui, tk::Rect deck) {
  ui.memory().insert(tk::Id::of(kClipDeckRectKey), deck);
  active_area::set_on_click_in(ui, deck, ActiveArea::ClipDeck);
}

namespace columns {

namespace {
// The column's scroll as its area reported it last frame, moved by the drag
// auto-scroll; the move shows from the next frame.
ColumnScroll& drag_scroll(tk::Ui& ui, tk::Id key, theme::ScrollState& scroll) {
  auto& last = ui.memory().get_or_insert<ColumnScroll>(key, ColumnScroll{});
  if (last.inner.height() > 0.0f && apply_modulation_drag_scroll(ui, last, 0.0f)) scroll.set_offset = last.offset;
  return last;
}
void note_scroll(ColumnScroll& last, const theme::ScrollState& scroll) {
  last = ColumnScroll{scroll.offset, scroll.content_height, scroll.inner};
}
}  // namespace

// The scroll areas take their content as a std::function: a lambda holding
// one reference stays in its small buffer, so a frame allocates nothing.
std::vector<ClipAction> show_clip_options_column(tk::Ui& ui, tk::Rect rect, ClipEditorPanels& panels) {
  struct Column {
    tk::Ui& ui;
    ClipEditorPanels& panels;
    std::vector<ClipAction> actions;
  } c{ui, panels, {}};
  theme::ScrollState scroll;
  ColumnScroll& last = drag_scroll(ui, tk::Id::of("clip_options_column_scroll"), scroll);
  theme::themed_scroll_vertical(ui, tk::Id::of("clip_options_column"), rect, theme::kPanelMargin, [&c](tk::Lay& lay) {
    Region region{c.ui, lay, true};
    panel_heading::panel_heading(region, "Layer");
    c.actions = c.panels.clip_options(region);
  }, &scroll);
  note_scroll(last, scroll);
  return std::move(c.actions);
}

ModulatorsPanelOutput show_modulators_column(tk::Ui& ui, tk::Rect rect, ClipEditorPanels& panels) {
  struct Column {
    tk::Ui& ui;
    ClipEditorPanels& panels;
    ModulatorsPanelOutput out;
  } c{ui, panels, {}};
  // Set once by the shell after a modulator was added through the picker;
  // this frame scrolls the column so that its end, the new modulator, shows.
  theme::ScrollState scroll;
  ColumnScroll& last = drag_scroll(ui, tk::Id::of("modulators_column_scroll"), scroll);
  scroll.to_end = ui.memory().take<bool>(tk::Id::of(kScrollModulatorsToBottomKey)).has_value();
  theme::themed_scroll_vertical(ui, tk::Id::of("modulators_panel"), rect, theme::kPanelMargin, [&c](tk::Lay& lay) {
    Region region{c.ui, lay, true};
    const tk::Rect header = lay.remaining();
    panel_heading::panel_heading(region, "Modulators");
    const tk::Rect button = tk::Rect::from_size({header.max.x - 24.0f, header.min.y}, {24.0f, 24.0f});
    if (help(c.ui, icon_button::icon_button_at(region, tk::Id::of("add_modulator_button"), icons::plus, false, button),
             "Add Modulator (Ctrl+.)")
            .clicked_primary())
      c.panels.open_modulator_picker(c.ui);
    board_separator::skip_next_board_separator(c.ui);
    c.out = c.panels.modulators(region);
  }, &scroll);
  note_scroll(last, scroll);
  return std::move(c.out);
}

}  // namespace columns

}  // namespace main_layout

namespace {

bool drawn_kind(FocusCompanion k) { return k == FocusCompanion::ClipOptions || k == FocusCompanion::Modulators; }

void separator_line(tk::Paint& paint, float x, float top, float bottom) {
  paint.line({x, top}, {x, bottom}, 1.0f, theme::current()->border);
}

void show_picker(tk::Ui& ui, tk::Rect area, std::uint64_t column, std::uint64_t row, CentralPanelOutput& out) {
  const auto choices = main_layout::layer_type_choices();
  std::array<Card, 9> cards{
      Card{choices[0].icon, choices[0].title, choices[0].description},
      Card{choices[1].icon, choices[1].title, choices[1].description},
      Card{choices[2].icon, choices[2].title, choices[2].description},
      Card{choices[3].icon, choices[3].title, choices[3].description},
      Card{choices[4].icon, choices[4].title, choices[4].description},
      Card{choices[5].icon, choices[5].title, choices[5].description},
      Card{choices[6].icon, choices[6].title, choices[6].description},
      Card{choices[7].icon, choices[7].title, choices[7].description},
      Card{choices[8].icon, choices[8].title, choices[8].description},
  };
  const auto rows = card_picker::layout_rows(ui, cards, 2, main_layout::kPickerCardWidth);
  const float height = main_layout::picker_height(rows.heights);
  const tk::Rect panel = main_layout::picker_panel(area, height);

  tk::Paint paint(ui);
  paint.fill_rect(panel, tk::Color32::opaque(23, 24, 25), tk::CornerRadii::all(16.0f));

  // Header: the icon, 12 points, the text, centred on the line 32 below the top.
  const auto palette = theme::current();
  const float line_y = panel.min.y + main_layout::kHeaderLine;
  float text_width = 0.0f;
  ImFont* text_font = nullptr;
  ImFont* icon_font_face = nullptr;
  if (auto* fonts = ui.fonts()) {
    text_width = tk::TextLayout::measure(*fonts, theme::styles::kMediumFamily, main_layout::kHeaderTextSize,
                                        main_layout::kHeaderTextSize, main_layout::kPickerHeader)
                     .x;
    text_font = fonts->font(theme::styles::kMediumFamily, main_layout::kHeaderTextSize);
    if (fonts->has_family(icon_font::kRegularFamily))
      icon_font_face = fonts->font(icon_font::kRegularFamily, main_layout::kHeaderIconSize);
  }
  const float row_width = main_layout::kHeaderIconSize + main_layout::kHeaderGap + text_width;
  const float start = panel.min.x + (main_layout::kPickerWidth - row_width) * 0.5f;
  if (icon_font_face) {
    paint.text({start, line_y - main_layout::kHeaderIconSize * 0.5f}, icon_font_face, main_layout::kHeaderIconSize,
               palette->text, icons::cursor_click.glyph());
  }
  paint.text({start + main_layout::kHeaderIconSize + main_layout::kHeaderGap, line_y - main_layout::kHeaderTextSize * 0.5f},
             text_font, main_layout::kHeaderTextSize, palette->text, main_layout::kPickerHeader);

  tk::Lay lay = tk::Lay::column(panel, 0.0f);
  Region region{ui, lay, true};
  const auto grid = card_picker::render_grid(
      region, cards, 2, {panel.min.x + main_layout::kPickerSide, panel.min.y + main_layout::kPickerTop},
      main_layout::kPickerCardWidth, tk::Color32::opaque(48, 50, 52), false, 0);
  if (grid.clicked) {
    const auto& choice = choices[*grid.clicked];
    out.clip_actions.emplace_back(ClipAction::CreateInCell{column, row, choice.layer_type, choice.source});
  }
}

}  // namespace

CentralPanelOutput show_clip_editor_columns(tk::Ui& ui, tk::Rect area, const ClipEditorInputs& inputs,
                                            ClipEditorPanels& panels) {
  CentralPanelOutput out;
  if (inputs.selected_clip) {
    tk::Paint paint(ui);
    if (inputs.columns) {
      const auto columns = *inputs.columns;
      board_separator::set_board_separators(ui, true);
      for (const auto& column : columns) {
        if (column.kind == FocusCompanion::ClipOptions) {
          out.clip_actions = main_layout::columns::show_clip_options_column(ui, column.rect, panels);
        } else if (column.kind == FocusCompanion::Modulators) {
          out.modulators = main_layout::columns::show_modulators_column(ui, column.rect, panels);
          out.modulators_rect = column.rect;
        }
      }
      board_separator::set_board_separators(ui, false);
      for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        const auto& l = columns[i];
        const auto& r = columns[i + 1];
        if (drawn_kind(l.kind) && drawn_kind(r.kind) && std::fabs(l.rect.max.x - r.rect.min.x) < 0.5f)
          separator_line(paint, l.rect.max.x, columns.front().rect.min.y, columns.front().rect.max.y);
      }
    } else if (inputs.node_graph_layer) {
      out.clip_actions = main_layout::columns::show_clip_options_column(ui, area, panels);
    } else {
      const auto cols = main_layout::two_columns(area);
      board_separator::set_board_separators(ui, true);
      out.clip_actions = main_layout::columns::show_clip_options_column(ui, cols.clip_options, panels);
      out.modulators = main_layout::columns::show_modulators_column(ui, cols.modulators, panels);
      board_separator::set_board_separators(ui, false);
      for (float x : {cols.clip_options.min.x, cols.clip_options.max.x, cols.modulators.max.x})
        separator_line(paint, x, area.min.y, area.max.y);
      out.modulators_rect = cols.modulators;
    }
  } else if (inputs.empty_cell) {
    show_picker(ui, area, inputs.empty_cell->first, inputs.empty_cell->second, out);
  }
  return out;
}

}  // namespace quorvexia::app::ui
