#include "app/ui/board/board.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ui/board/board_auto_expand.hpp"
#include "app/ui/board/board_separator.hpp"
#include "app/ui/components/a11y.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/spring.hpp"
#include "app/ui/components/switch.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/theme/context_menu.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/timing/animate.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::app::ui {

namespace {

namespace bs = board_style;
using toolkit::Direction;
using toolkit::Lay;

const engine::log::Logger& board_logger() {
  static const auto& l = engine::log::get("quorvexia::app::ui::board");
  return l;
}

// Columns inside a board reach as far down as their content goes; the
// panel's clip decides what shows.
constexpr float kUnbounded = 1e7f;

Lay open_column(const Lay& parent, Vec2 top_left, float width, float spacing) {
  return parent.child({top_left, {top_left.x + width, top_left.y + kUnbounded}}, Direction::TopDown, spacing);
}

// How far down a column's content reaches: the bottom of its last item
// (spaces inside boards are allocated, so they count).
float content_height(const Lay& col) {
  const Rect used = col.used();
  return used.empty() && used.max.y <= col.region().min.y ? 0.0f
                                                          : std::max(0.0f, used.max.y - col.region().min.y);
}

struct Ids {
  Id board;
  Id header;
  Id double_click;
  Id spring;
  Id measured;
  Id toolkit_openness;
};

Ids ids_of(std::string_view name) {
  const Id board = collapsing_board_id(name);
  return {board,
          board.with("header"),
          board.with("double_click"),
          board.with("open_spring"),
          board.with("measured_height"),
          board.with("toolkit_openness")};
}

void paint_title(Region& row, std::string_view title, float row_centre_y) {
  const LineText label = measure_line(row.ui, theme::styles::kMediumFamily, bs::kTitleSize, title);
  const Rect slot = row.lay.allocate(label.extent);
  paint_line(row.ui, label, {slot.min.x, row_centre_y - label.extent.y * 0.5f},
             roles::board_title(*theme::current()));
}

}  // namespace

Id collapsing_board_id(std::string_view name) {
  Id id = Id::of("collapsing_board").with(name);
  if (id.none()) id.value = 1;
  return id;
}

bool take_header_double_click(toolkit::Ui& ui, std::string_view name) {
  const std::optional<bool> flag = ui.memory().take<bool>(ids_of(name).double_click);
  return flag.value_or(false);
}

void paint_caret(Region& row, Color32 color, float t) {
  const LineText glyph =
      measure_line(row.ui, icon_font::kBoldFamily, bs::kCaretSize, icon_font::icons::caret_down.glyph());
  const Rect slot = row.lay.allocate(glyph.extent);
  const Vec2 centre{slot.center().x, row.lay.region().center().y};
  const float angle = (1.0f - t) * (-std::numbers::pi_v<float> / 2.0f);
  // Turned about the glyph's own centre: the pivot (its top-left corner
  // before turning) goes where the turned half-size lands it.
  const float c = std::cos(angle), s = std::sin(angle);
  const Vec2 half = glyph.extent * 0.5f;
  const Vec2 pivot{centre.x - (half.x * c - half.y * s), centre.y - (half.x * s + half.y * c)};
  toolkit::Paint(row.ui).text_rotated(pivot, glyph.font, glyph.size, color, glyph.text, angle);
}

void apply_collapsed_toggle(CollapsedSet& set, std::string_view name, bool open) {
  if (open) {
    if (auto it = set.find(name); it != set.end()) set.erase(it);
  } else if (!set.contains(name)) {
    set.emplace(name);
  }
}

Rect board(Region& region, FnRef<void(Region&)> content) {
  const Rect rest = region.lay.remaining();
  Lay col = open_column(region.lay, rest.min, rest.width(), bs::kBodySpacing);
  Region inner = region.with(col);
  content(inner);
  return region.lay.allocate(Vec2{rest.width(), content_height(col)});
}

Rect body_frame(Region& region, FnRef<void(Region&)> body) {
  const Rect rest = region.lay.remaining();
  Lay section = open_column(region.lay, rest.min, rest.width(), 0.0f);
  section.allocate(bs::kBodyPadding);
  const Rect inner_rest = section.remaining();
  Lay col = open_column(section, inner_rest.min, inner_rest.width(), bs::kBodySpacing);
  Region inner = region.with(col);
  body(inner);
  section.allocate(content_height(col));
  section.allocate(bs::kBodyPadding);
  return region.lay.allocate(Vec2{rest.width(), content_height(section)});
}

void request_discard(toolkit::Ui& ui, std::string_view reason) {
  ui.memory().insert(FrameDiscard::kId, FrameDiscard{ui.frame(), reason});
  ui.request_repaint();
  board_logger().debug("Frame {} laid out again: {}", ui.frame(), reason);
}

bool CollapsingBoard::show_with_state_inner(Region& region, CollapsedSet* collapsed,
                                            FnRef<void(Region&)> body) const {
  toolkit::Ui& ui = region.ui;
  toolkit::UiMemory& memory = ui.memory();
  board_separator::paint_board_separator(region);
  const Ids ids = ids_of(name);
  const bool set_backed = collapsed != nullptr;
  ToolkitBoardState* stored =
      set_backed ? nullptr : &memory.get_or_insert(ids.board, ToolkitBoardState{default_open, std::nullopt});

  // The drag context, once per board; the one auto-expand record is changed
  // in place (a drop recorded inside this board's body stays recorded).
  const DragContext drag = DragContext::read(ui);
  AutoExpandState& expand = AutoExpandState::get(ui);
  roll_over_pass(expand, ui.frame(), drag.active());
  bool open = set_backed ? !collapsed->contains(name) : stored->open;
  if (set_backed && drag.active() && expand.expanded.contains(ids.board.value)) open = true;
  if (settle_after_drop(expand, ids.board, drag.active())) {
    open = false;
    if (stored) stored->open = false;
  }
  const float* measured = set_backed ? memory.peek<float>(ids.measured) : nullptr;
  const bool height_known = set_backed ? measured != nullptr : stored->height.has_value();
  const float known_height = set_backed ? (measured ? *measured : 0.0f) : stored->height.value_or(0.0f);

  // The board's own column: no spacing between header and body.
  const Rect rest = region.lay.remaining();
  const float width = rest.width();
  Lay lay = open_column(region.lay, rest.min, width, 0.0f);
  Region scope = region.with(lay);
  const auto palette = theme::current();

  // ---- header ----------------------------------------------------------------
  // The caret follows the openness from before this frame's clicks; a toolkit
  // board's animation steps once per frame, here.
  float t = set_backed
                ? spring::animate_bool_spring(ui, ids.spring, open, spring::kStandard)
                : toolkit::animate_bool(ui, ids.toolkit_openness, stored->open, bs::kToolkitAnimationSeconds);
  const float row_height = enable_switch ? std::max(bs::kRowHeight, kSwitchSize.y) : bs::kRowHeight;
  const Rect header = lay.allocate(Vec2{width, row_height + 2 * bs::kHeaderMargin});
  Lay row = lay.child(
      {{header.min.x, header.min.y + bs::kHeaderMargin}, {header.max.x, header.max.y - bs::kHeaderMargin}},
      Direction::LeftToRight, bs::kRowSpacing);
  Region row_region = scope.with(row);
  paint_caret(row_region, roles::board_caret_tone(*palette, active), t);
  if (leading) leading(row_region);
  paint_title(row_region, title, row.region().center().y);
  Lay extras = row.child(row.remaining(), Direction::RightToLeft, bs::kRowSpacing);
  Region extras_region = scope.with(extras);
  if (enable_switch) {
    bool on = enable_switch->on;
    const Response flipped = switch_labeled(extras_region, on, bs::kSwitchLabel);
    if (flipped.changed) {
      enable_switch->on = on;
      enable_switch->changed = true;
    }
    enable_switch->rect = flipped.rect;
  }
  if (header_extras) header_extras(extras_region);
  const Rect extras_area = extras.used();

  // The click area ends where the extras begin, the switch included, so a
  // click on any header widget never toggles the board.
  Rect click = header;
  if (!extras_area.empty()) click.max.x = std::min(click.max.x, extras_area.min.x);
  Response response = ui.interact(click, ids.header, toolkit::Sense::click().focusable());
  activate_from_keyboard(ui, response);
  report_widget(ui, response, A11yRole::Button, true, title, open);
  bool toggled = false;
  if (response.double_clicked) {
    memory.insert(ids.double_click, true);  // the first click of the pair toggled already
  } else if (response.clicked_primary()) {
    open = !open;
    toggled = true;
    if (stored) stored->open = open;
  }
  if (context_menu) {
    auto* items = context_menu;
    theme::context_menu_requested(ui, response, [items](theme::ContextMenu& menu) { items(menu); });
  }
  if (drag.active() && !open && dwell_expand(ui, expand, drag, ids.board, name, header)) {
    open = true;
    if (stored) stored->open = true;
  }

  // ---- body ------------------------------------------------------------------
  if (set_backed) {
    t = spring::animate_bool_spring(ui, ids.spring, open, spring::kStandard);
  } else if (stored->open != (t >= 1.0f)) {
    ui.request_repaint();  // the toolkit's animation moves from the next frame
  }
  std::optional<Rect> body_rect;
  bool ran = false;
  if (t <= 0.0f) {
    mark_hidden_owner(ui, owner, header);
    for (const TourTarget target : tour_targets)
      if (const auto colour = highlight_color(ui, target))
        toolkit::Paint(ui).stroke_rect(header.expand(bs::kTourRingGrow), bs::kTourRingWidth, *colour,
                                       toolkit::CornerRadii::all(bs::kTourRingRadius),
                                       toolkit::StrokeAlign::Outside);
  } else {
    const Vec2 top_left = lay.remaining().min;
    const Rect visible_clip = ui.clip().intersect(lay.clip());
    if (set_backed && t >= 1.0f && height_known &&
        visible_clip.intersect(Rect::from_size(top_left, {width, known_height})).empty()) {
      // Open but out of view: keep its place without laying it out.
      body_rect = lay.allocate(Vec2{width, known_height});
      mark_hidden_owner(ui, owner, *body_rect);
    } else {
      const bool sliding = t < 1.0f;
      const float full = height_known ? known_height : bs::kUnmeasuredHeight;
      const float shown = std::clamp(t * full, 0.0f, full);
      Lay child = open_column(lay, top_left, width, 0.0f);
      Region child_region = scope.with(child);
      if (sliding) ui.push_clip(Rect::from_size(top_left, {width, shown}));
      body_frame(child_region, body);
      if (sliding) ui.pop_clip();
      ran = true;
      const float content = content_height(child);
      if (set_backed) {
        if (!measured) request_discard(ui, bs::kMeasuredReason);
        memory.insert(ids.measured, content);
      } else {
        stored->height = content;
      }
      body_rect = lay.allocate(Vec2{width, sliding ? shown : content});
    }
  }
  if (body_rect && expand.expanded.contains(ids.board.value))
    expand.expanded_rects[ids.board.value] = *body_rect;
  if (drag.active() && auto_close_expanded(ui, expand, ids.board, header, body_rect) && stored)
    stored->open = false;

  region.lay.allocate(Vec2{width, content_height(lay)});
  if (toggled && collapsed) apply_collapsed_toggle(*collapsed, name, open);
  return ran;
}

void Board::draw(Region& region, FnRef<void(Region&)> body) const {
  board_separator::paint_board_separator(region);
  board(region, [&](Region& section) {
    const Rect row_rect = section.lay.allocate(board_style::kRowHeight);
    Lay row = section.lay.child(row_rect, Direction::LeftToRight, board_style::kRowSpacing);
    Region row_region = section.with(row);
    paint_title(row_region, title, row_rect.center().y);
    if (header_extras) {
      Lay extras = row.child(row.remaining(), Direction::RightToLeft, board_style::kRowSpacing);
      Region extras_region = section.with(extras);
      header_extras(extras_region);
    }
  });
  board(region, body);
}

}  // namespace quorvexia::app::ui
