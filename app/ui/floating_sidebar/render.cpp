#include "app/ui/floating_sidebar/render.hpp"

#include <algorithm>

#include "app/ui/components/card_picker.hpp"
#include "app/ui/components/help.hpp"
#include "app/ui/components/icon_button.hpp"
#include "app/ui/components/menubar.hpp"
#include "app/ui/components/spring.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/theme/context_menu.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/area.hpp"
#include "app/ui/main_layout/main_layout.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/modal.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::floating_sidebar {

namespace tk = toolkit;
namespace icons = icon_font::icons;

namespace {

constexpr float kReadoutSize = 10.0f;
constexpr float kButtonSide = 24.0f;
constexpr float kResizeCorner = 12.0f;
constexpr std::string_view kMonospace = "monospace";
constexpr float kNewLayerTitle = 24.0f;

const tk::Id kTopArea = tk::Id::of("floating_sidebar_top");
const tk::Id kPreviewArea = tk::Id::of("floating_sidebar_preview");
const tk::Id kTransition = tk::Id::of("preview_focus_transition");

bool within(tk::Rect r, tk::Vec2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

bool is_drawing_layer(const engine::clip::Clip& clip, std::optional<std::uint64_t> layer) {
  if (!layer) return false;
  for (const auto& l : clip.layers)
    if (l.id == *layer)
      return l.content.layer_type() == engine::clip::LayerType::Simple &&
             l.content.common().input_mode() == engine::clip::InputMode::Draw;
  return false;
}

bool has_layer(const engine::clip::Clip& clip, std::uint64_t id) {
  return std::ranges::any_of(clip.layers, [&](const auto& l) { return l.id == id; });
}

void paint_readout(tk::Ui& ui, const FpsMonitor& fps, tk::Rect p) {
  const auto texts = readout_texts(fps, theme::current()->danger);
  auto* fonts = ui.fonts();
  std::string_view family = fonts && fonts->has_family(kMonospace) ? kMonospace : std::string_view("medium");
  float width = 0.0f;
  float height = 0.0f;
  std::array<float, 3> widths{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const tk::Vec2 size =
        fonts ? tk::TextLayout::measure(*fonts, family, kReadoutSize, kReadoutSize, texts[i].text) : tk::Vec2{};
    widths[i] = size.x;
    width += size.x;
    height = std::max(height, size.y);
  }
  tk::Paint paint(ui);
  ImFont* font = fonts ? fonts->font(family, kReadoutSize) : nullptr;
  float x = p.max.x - 12.0f - width;
  const float y = p.max.y - 12.0f - height;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    paint.text({x, y}, font, kReadoutSize, texts[i].color, texts[i].text);
    x += widths[i];
  }
}

// The floating panel frame: the palette's panel fill and border, radius 12,
// an inner margin of 8 around what `body` lays out in `outer`'s next space
// (at most `max_height` high, all of it when `fill`).
template <class Body>
auto framed(tk::Ui& ui, tk::Lay& outer, float max_height, bool fill, Body&& body) {
  constexpr float kInner = 8.0f;
  const auto palette = theme::current();
  tk::Paint paint(ui);
  const tk::ShapeSlot slot = paint.reserve_slot();
  const tk::Rect space = outer.remaining();
  const tk::Rect limit{space.min, {space.min.x + kStackWidth, space.min.y + std::max(max_height, 0.0f)}};
  tk::Lay inner = outer.child(limit.shrink(kInner), tk::Direction::TopDown, 0.0f);
  Region region{ui, inner, true};
  auto out = body(region);
  const float height = fill ? limit.height() : std::min(limit.height(), inner.used().height() + 2.0f * kInner);
  const tk::Rect frame{limit.min, {limit.max.x, limit.min.y + std::max(height, 0.0f)}};
  paint.fill_slot(slot, frame, palette->panel_bg, tk::CornerRadii::all(12.0f));
  paint.stroke_rect(frame, 1.0f, palette->border, tk::CornerRadii::all(12.0f), tk::StrokeAlign::Inside);
  outer.allocate(frame.height());
  return out;
}

struct Pane {
  std::optional<FocusCompanion> companion;
  bool focus_clicked = false;
  PreviewReport report;
};

Pane show_pane(tk::Ui& ui, const FloatingSidebarParams& params, PaneSquare square, float max_side,
               SidebarBodies& bodies) {
  Pane pane;
  const tk::Rect square_rect = tk::Rect::from_size(square.corner, {square.side, square.side});
  pane.report = bodies.main_preview(ui, square_rect);
  const tk::Rect p = pane.report.rect;
  if (params.fps) {
    params.fps->update(params.measured_rate, ui.now());
    paint_readout(ui, *params.fps, p);
  }

  const auto pointer = ui.pointer();
  const bool pointer_in = pointer && within(p, *pointer);
  tk::Lay lay = tk::Lay::column(p, 0.0f);
  Region region{ui, lay, true};

  // Preview settings: its rows belong to the main preview's popup.
  const tk::Id settings_popup = tk::Id::of("preview_settings_popup");
  if (tk::Popup::is_open(ui, settings_popup) || pointer_in) {
    const tk::Rect r = tk::Rect::from_size({p.max.x - 32.0f, p.min.y + 8.0f}, {kButtonSide, kButtonSide});
    const auto resp = help(ui, icon_button::icon_button_at(region, tk::Id::of("preview_settings_button"), icons::gear_six,
                                                           false, r),
                           "Preview Settings");
    if (resp.clicked_primary()) {
      if (tk::Popup::is_open(ui, settings_popup))
        tk::Popup::close(ui, settings_popup);
      else
        tk::Popup::open(ui, settings_popup);
    }
  }

  if (params.focus_available) {
    const tk::Id button_id = tk::Id::of("preview_focus_button");
    const tk::Id menu_id = button_id.with("context_menu");
    if (params.preview_focused || tk::Popup::is_open(ui, menu_id) || pointer_in) {
      const tk::Rect r = tk::Rect::from_size({p.max.x - 64.0f, p.min.y + 8.0f}, {kButtonSide, kButtonSide});
      const auto resp = help(
          ui,
          icon_button::icon_button_at(region, button_id, params.preview_focused ? icons::arrows_in : icons::arrows_out,
                                      false, r),
          params.preview_focused ? "Exit focus (Esc)\nRight-click: panels to keep"
                                 : "Focus preview (Ctrl+Shift+F)\nRight-click: panels to keep");
      pane.focus_clicked = resp.clicked_primary();
      const std::vector<FocusCompanion> none;
      const auto& no_room = params.focus_layout ? params.focus_layout->no_room : none;
      theme::context_menu_requested(ui, resp, [&](theme::ContextMenu& menu) {
        tk::Paint(menu.ui()).text(menu.lay().allocate(16.0f).min, nullptr, 10.0f, theme::current()->text_secondary,
                                  "Keep in focus");
        Region items{menu.ui(), menu.lay(), true};
        for (const auto& entry : companion_entries(params.companions, no_room)) {
          if (MenuItem(menu_label(entry.companion))
                  .checked(entry.checked)
                  .shortcut(entry.no_room ? "no room" : "")
                  .ui(items)
                  .clicked_primary()) {
            pane.companion = entry.companion;
            menu.close();
          }
        }
      });
    }
  }

  if (!params.preview_focused) {
    const tk::Rect handle = tk::Rect::from_size(p.min, {kResizeCorner, kResizeCorner});
    const auto resp = help(ui, ui.interact(handle, tk::Id::of("preview_resize_handle"), tk::Sense::drag()),
                           "Drag to resize preview");
    if (resp.dragged && pointer) {
      const float side = resize_side(p, *pointer, max_side);
      if (side != preferred_preview_side(ui)) {
        set_preferred_preview_side(ui, side);
        ui.request_repaint();
      }
    }
    if (resp.hovered || resp.dragged) ui.set_cursor(tk::CursorIcon::ResizeNwse);
    if (pointer_in || resp.dragged) {
      const tk::Color32 white = theme::current()->text;
      tk::Paint(ui).stroke_rect(p, 2.0f, tk::Color32{static_cast<std::uint8_t>(white.r * 0.8f),
                                                      static_cast<std::uint8_t>(white.g * 0.8f),
                                                      static_cast<std::uint8_t>(white.b * 0.8f),
                                                      static_cast<std::uint8_t>(white.a * 0.8f)},
                                tk::CornerRadii::all(12.0f));
    }
  }
  return pane;
}

void show_new_layer_dialog(tk::Ui& ui, const FloatingSidebarParams& params, std::uint64_t clip_id,
                           std::vector<ClipAction>& actions) {
  const auto choices = main_layout::layer_type_choices();
  std::vector<Card> cards;
  for (const auto& c : choices) cards.push_back(Card{c.icon, c.title, c.description});
  const auto rows = card_picker::layout_rows(ui, cards, card_picker::kDialogColumns, card_picker::kDialogCardWidth);
  float height = 2.0f * card_picker::kDialogMargin + kNewLayerTitle;
  for (float h : rows.heights) height += h;
  if (!rows.heights.empty()) height += card_picker::kGap * static_cast<float>(rows.heights.size() - 1);
  const tk::Rect window = ui.display_rect();
  const tk::Vec2 size{card_picker::kDialogWidth, height};
  const tk::Rect dialog = tk::Rect::from_size(window.center() - size * 0.5f, size);
  const tk::Id id = tk::Id::of("add_layer_picker");
  tk::ModalHost modal(ui, id, dialog, theme::current()->modal_scrim, card_picker::kDialogMargin);
  tk::Paint(ui).fill_rect(dialog, theme::current()->window_bg, tk::CornerRadii::all(12.0f));
  tk::Paint(ui).text(modal.lay().allocate(kNewLayerTitle).min, nullptr, 14.0f, theme::current()->text, "New Layer");
  Region region{ui, modal.lay(), true};
  const auto chosen = card_picker::render_dialog(region, id, cards);
  if (chosen) {
    const auto& choice = choices[*chosen];
    if (choice.layer_type == engine::clip::LayerType::Simple && choice.source == engine::clip::InputMode::Draw &&
        params.draw_mode)
      *params.draw_mode = true;
    actions.emplace_back(ClipAction::AddLayer{clip_id, choice.layer_type, choice.source});
    *params.add_layer_picker_open = false;
  } else if (modal.escape() || modal.backdrop_clicked()) {
    *params.add_layer_picker_open = false;
  }
}

}  // namespace

FloatingSidebarResult render_floating_sidebar(tk::Ui& ui, const FloatingSidebarParams& params, SidebarBodies& bodies) {
  FloatingSidebarResult result;
  if (!params.clip || params.clip->layers.size() == 0) return result;
  const engine::clip::Clip& clip = *params.clip;
  const tk::Rect area = params.area;
  const bool drawing = is_drawing_layer(clip, params.selected_layer);
  const float strip = drawing ? kToolStripHeight : 0.0f;
  const float preferred = preferred_preview_side(ui);

  DockedPreview docked = docked_preview(area, drawing, preferred);
  const float t = spring::animate_bool_spring(ui, kTransition, params.preview_focused, spring::kStandard);

  const focus::FocusLayout* layout = params.focus_layout;
  std::optional<tk::Rect> layers_column;
  if (layout)
    for (const auto& c : layout->columns)
      if (c.kind == FocusCompanion::Layers) layers_column = c.rect;

  const bool draw_stack = !params.preview_focused || layers_column;
  if (draw_stack) {
    const tk::Vec2 corner = params.preview_focused ? layers_column->min : docked_stack_corner(area);
    const float stack_bottom = params.preview_focused ? layers_column->max.y + kPreviewGap : area.max.y;
    tk::AreaScope scope(ui, kTopArea, tk::Rect{corner, {corner.x + kStackWidth, stack_bottom}}, tk::Layer::Base);
    tk::Lay lay = tk::Lay::column(tk::Rect{corner, {corner.x + kStackWidth, stack_bottom}}, 0.0f);
    const MacrosBoardReport macros =
        framed(ui, lay, stack_bottom - corner.y, false, [&](Region& region) { return bodies.macros_board(region); });
    if (params.working) {
      auto outcome = macros_surroundings(ui, macros, params.macros, *params.working);
      for (auto& a : outcome.learn_actions) result.learn_actions.push_back(std::move(a));
    }
    lay.skip(kBoardGap);
    const float cursor_y = lay.remaining().min.y;
    float limit = 0.0f;
    if (!params.preview_focused) {
      const StackLayout stack = stack_layout(area, cursor_y, drawing, params.layers_board_open, preferred);
      docked = stack.preview;
      limit = docked.top;
    } else {
      limit = layers_column->max.y + kPreviewGap;
    }
    const tk::Rect board{{corner.x, cursor_y}, {corner.x + kStackWidth, cursor_y + std::max(limit - cursor_y - kPreviewGap, 0.0f)}};
    tk::Lay board_lay = lay.child(board, tk::Direction::TopDown, 0.0f);
    const auto edits =
        framed(ui, board_lay, board.height(), true, [&](Region& region) { return bodies.layers_board(region); });
    result.deck_drag_ended =
        layers_surroundings(ui, board, clip, edits, params.deck_drag_clip, result.clip_actions);
    result.layers_board = board;
  }

  const PaneSquare docked_square{{area.max.x - kMargin - docked.side, docked.top}, docked.side};
  const PaneSquare focused_square = layout ? PaneSquare{layout->preview_corner, layout->preview_side} : docked_square;
  const PaneSquare square = pane_square(docked_square, focused_square, t);
  Pane pane;
  {
    const tk::Rect pane_rect{{square.corner.x, square.corner.y - strip}, {square.corner.x + square.side, square.corner.y + square.side}};
    tk::AreaScope scope(ui, kPreviewArea, pane_rect, tk::Layer::Base);
    pane = show_pane(ui, params, square, docked.max_side, bodies);
  }
  result.preview = pane.report.rect;
  result.toggle_focus = pane.focus_clicked;
  result.companion_toggle = pane.companion;
  result.preview_flag = pane.report.preview_flag;

  // The preview's requests, in this order.
  if (pane.report.picked_layer && has_layer(clip, *pane.report.picked_layer))
    result.clip_actions.emplace_back(ClipAction::SelectLayer{clip.id, *pane.report.picked_layer});
  if (pane.report.visibility && has_layer(clip, pane.report.visibility->first))
    result.clip_actions.emplace_back(
        ClipAction::SetLayerVisibility{clip.id, pane.report.visibility->first, pane.report.visibility->second});
  if (pane.report.reorder && pane.report.reorder->first < clip.layers.size())
    result.clip_actions.emplace_back(ClipAction::MoveLayer{clip.id, pane.report.reorder->first, pane.report.reorder->second});
  if (pane.report.convert_to_draw && has_layer(clip, *pane.report.convert_to_draw))
    result.clip_actions.emplace_back(ClipAction::ConvertToDrawing{clip.id, *pane.report.convert_to_draw});
  if (pane.report.delete_layer)
    if (auto del = delete_layer_action(clip, *pane.report.delete_layer)) result.clip_actions.push_back(std::move(*del));
  // Shift and transform edits change the clone, which then replaces the
  // edited clip; an edit naming a layer no longer in the clip is dropped.
  if (pane.report.output_shift || pane.report.output_transform) {
    engine::clip::Clip clone = clip;
    bool changed = false;
    for (auto& layer : clone.layers.make_mut()) {
      if (pane.report.output_shift && layer.id == pane.report.output_shift->first) {
        layer.content.set_output_shift(pane.report.output_shift->second[0], pane.report.output_shift->second[1]);
        changed = true;
      }
      if (pane.report.output_transform && layer.id == pane.report.output_transform->first) {
        layer.content.set_output_transform(pane.report.output_transform->second);
        changed = true;
      }
    }
    if (changed) commit_clip(clone, result.clip_actions);
  }
  if (params.add_layer_picker_open && *params.add_layer_picker_open)
    show_new_layer_dialog(ui, params, clip.id, result.clip_actions);
  return result;
}

}  // namespace quorvexia::app::ui::floating_sidebar
