#include "app/ui/components/dropdown.hpp"

#include <algorithm>
#include <cmath>

#include "app/ui/components/dropdown/row.hpp"
#include "app/ui/components/help.hpp"
#include "app/ui/components/line_edit.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::dropdown {

namespace {

namespace tk = toolkit;

// The toolkit's proportional family.
constexpr std::string_view kFamily = "sans";
constexpr float kIconSize = 14.0f;
constexpr float kPrefixAllowance = 24.0f;
constexpr float kTrailingAllowance = 24.0f;
constexpr float kSeparatorInset = 8.0f;
constexpr float kPopupRadius = 6.0f;
// Points scrolled per wheel line, and the scroll bar's width.
constexpr float kWheelStep = 40.0f;
constexpr float kBarWidth = 6.0f;

// How far the popup's list is scrolled; kept beside the navigation record
// and dropped with it.
struct ListScroll {
  float offset = 0.0f;
};

// The last frame a dropdown popup was shown in.
struct OpenPopupMark {
  std::uint64_t frame = 0;
};
Id open_mark_id() { return Id::of("kit.dropdown_open_mark"); }

Id scroll_id(Id popup) { return popup.with("dropdown_list_scroll"); }

struct TypeAheadMatch {
  std::size_t row = 0;
  std::size_t start = 0;
  std::size_t length = 0;
};

// What the row list needs of the body's navigation this frame.
struct ListNav {
  std::optional<std::size_t> highlight;
  std::optional<TypeAheadMatch> type_ahead;
  std::span<const std::string> tokens;
  bool scroll = false;
  bool enter = false;
};

// The body's working lists, kept per thread so a steady popup allocates
// nothing for them.
struct Scratch {
  std::vector<std::uint32_t> ordinals;  // of every entry: its place among the items
  std::vector<std::uint32_t> visible;   // entries shown, in order
  std::vector<NavRow> rows;
  std::vector<char> row_selected;
};
Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

float entry_height(const DropdownEntry& e) {
  return std::holds_alternative<DropdownSeparator>(e) ? kSeparatorHeight : kRowHeight;
}

bool visible_in(const tk::Ui& ui, Rect r) { return !ui.clip().intersect(r).empty(); }

std::optional<std::size_t> row_list(tk::Ui& ui, tk::Lay& lay, std::vector<DropdownEntry>& entries,
                                    const Scratch& s, bool filterable, const ListNav& nav, float list_height,
                                    std::optional<std::size_t>& hovered, Id popup) {
  Region region{ui, lay, true};
  if (s.rows.empty() && filterable) {
    no_matches_row(region);
    return std::nullopt;
  }
  // Where each entry sits in the content, before anything is drawn, so the
  // highlighted row scrolls into view in the frame that moved it.
  float content = 0.0f;
  float highlight_top = -1.0f;
  {
    std::size_t i = 0;
    for (const std::uint32_t v : s.visible) {
      if (std::holds_alternative<DropdownItem>(entries[v])) {
        if (nav.highlight == i) highlight_top = content;
        ++i;
      }
      content += entry_height(entries[v]);
    }
  }
  const Rect list = lay.allocate(std::min(content, list_height));
  ListScroll& scroll = ui.memory().get_or_insert<ListScroll>(scroll_id(popup));
  const float max_offset = std::max(0.0f, content - list.height());
  Rect bar{};
  if (max_offset > 0.0f) {
    if (const auto p = ui.pointer(); p && ui.reachable(*p, list) && ui.wheel().y != 0.0f)
      scroll.offset -= ui.wheel().y * kWheelStep;
    const Rect track{{list.max.x - kBarWidth, list.min.y}, list.max};
    const tk::Response drag = ui.interact(track, popup.with("dropdown_list_bar"), tk::Sense::drag());
    if (drag.dragged) scroll.offset += drag.drag_delta.y * content / list.height();
  }
  if (nav.scroll && highlight_top >= 0.0f) scroll.offset = highlight_top + kRowHeight * 0.5f - list.height() * 0.5f;
  scroll.offset = std::clamp(scroll.offset, 0.0f, max_offset);
  if (max_offset > 0.0f) {
    const float h = std::max(kRowHeight, list.height() * list.height() / content);
    const float top = list.min.y + (list.height() - h) * (scroll.offset / max_offset);
    bar = {{list.max.x - kBarWidth, top}, {list.max.x - 2.0f, top + h}};
  }

  const auto palette = theme::current();
  std::optional<std::size_t> chosen;
  ui.push_clip(list);
  tk::Paint paint(ui);
  float y = list.min.y - scroll.offset;
  std::size_t i = 0;
  for (const std::uint32_t v : s.visible) {
    DropdownEntry& entry = entries[v];
    const float h = entry_height(entry);
    const Rect r{{list.min.x, y}, {list.max.x, y + h}};
    y += h;
    if (const auto* header = std::get_if<DropdownHeader>(&entry)) {
      if (visible_in(ui, r)) {
        const LineText text = measure_line(ui, kFamily, kHeaderSize, header->text);
        paint_line(ui, text, {r.min.x + kInset, r.center().y - text.extent.y * 0.5f},
                   roles::text_secondary(*palette));
      }
      continue;
    }
    if (std::holds_alternative<DropdownSeparator>(entry)) {
      if (visible_in(ui, r))
        paint.line({r.min.x + kSeparatorInset, r.center().y}, {r.max.x - kSeparatorInset, r.center().y}, 1.0f,
                   roles::menu_border(*palette));
      continue;
    }
    DropdownItem& item = std::get<DropdownItem>(entry);
    const std::size_t row = i++;
    const tk::Response resp =
        ui.interact(r, popup.with("dropdown_item", row), item.enabled ? tk::Sense::click() : tk::Sense::hover());
    if (item.help) help(ui, resp, *item.help);
    const bool highlighted = nav.highlight == row;
    if (item.enabled) {
      if (resp.hovered) hovered = row;
      if (resp.clicked_primary() || (highlighted && nav.enter)) {
        chosen = s.ordinals[v];
        continue;
      }
    }
    if (!visible_in(ui, r)) continue;
    std::optional<MatchRange> match;
    if (nav.type_ahead) {
      if (nav.type_ahead->row == row) match = MatchRange{nav.type_ahead->start, nav.type_ahead->length};
    } else {
      match = filter_match(item.label, nav.tokens);
    }
    const Color32 color = item.enabled ? roles::text_primary(*palette) : roles::text_disabled(*palette);
    row::paint_row_background(ui, r, item.selected, highlighted);
    row::paint_item_content(ui, r, item, color, match);
  }
  ui.pop_clip();
  if (max_offset > 0.0f) paint.fill_rect(bar, palette->scrollbar, tk::CornerRadii::all(2.0f));
  return chosen;
}

std::optional<std::size_t> popup_body(tk::Ui& ui, tk::Lay& lay, std::vector<DropdownEntry>& entries,
                                      const Geometry& g, bool fresh, DropdownState& state, const KeyOutcome& keys,
                                      std::optional<std::size_t>& hovered, Id popup) {
  Region region{ui, lay, true};
  bool scroll = fresh;
  if (g.filterable && filter_field(region, popup.with("dropdown_filter"), state.query, fresh)) {
    state.highlighted.reset();
    scroll = true;
  }
  const std::vector<std::string> tokens = query_tokens(state.query);

  Scratch& s = scratch();
  s.ordinals.assign(entries.size(), 0);
  s.visible.clear();
  s.rows.clear();
  s.row_selected.clear();
  std::uint32_t ordinal = 0;
  for (std::size_t e = 0; e < entries.size(); ++e)
    if (std::holds_alternative<DropdownItem>(entries[e])) s.ordinals[e] = ordinal++;
  if (tokens.empty()) {
    for (std::size_t e = 0; e < entries.size(); ++e) s.visible.push_back(static_cast<std::uint32_t>(e));
  } else {
    // A header shows only above the first match that follows it; separators
    // do not show while filtering.
    std::optional<std::uint32_t> pending;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (const auto* item = std::get_if<DropdownItem>(&entries[e])) {
        if (!filter_match(item->label, tokens)) continue;
        if (pending) s.visible.push_back(*std::exchange(pending, std::nullopt));
        s.visible.push_back(static_cast<std::uint32_t>(e));
      } else if (std::holds_alternative<DropdownHeader>(entries[e])) {
        pending = static_cast<std::uint32_t>(e);
      }
    }
  }
  for (const std::uint32_t v : s.visible)
    if (const auto* item = std::get_if<DropdownItem>(&entries[v])) {
      s.rows.push_back({item->label, item->enabled});
      s.row_selected.push_back(item->selected ? 1 : 0);
    }

  if (fresh) {
    state.highlighted.reset();
    for (std::size_t r = 0; r < s.rows.size(); ++r)
      if (s.row_selected[r]) {
        state.highlighted = r;
        break;
      }
  }
  if (!state.highlighted || *state.highlighted >= s.rows.size()) {
    state.highlighted.reset();
    for (std::size_t r = 0; r < s.rows.size(); ++r)
      if (s.rows[r].enabled) {
        state.highlighted = r;
        break;
      }
  }
  for (const NavKey key : keys.nav) state.highlighted = step(s.rows, state.highlighted, key, g.page);
  if (!keys.nav.empty()) scroll = true;

  ListNav nav;
  nav.tokens = tokens;
  nav.enter = keys.enter;
  if (!g.filterable && !state.type_ahead.empty() && !s.rows.empty()) {
    if (const auto hit = type_ahead_row(s.rows, state.type_ahead)) {
      nav.type_ahead = TypeAheadMatch{hit->row, hit->start, state.type_ahead.size()};
      if (keys.typed) {
        state.highlighted = hit->row;
        scroll = true;
      }
    }
  }
  nav.highlight = state.highlighted;
  nav.scroll = scroll;

  const std::optional<std::size_t> chosen =
      row_list(ui, lay, entries, s, g.filterable, nav, g.list_height, hovered, popup);
  if (chosen) tk::Popup::close(ui, popup);
  return chosen;
}

}  // namespace

bool any_popup_open(toolkit::Ui& ui) {
  const OpenPopupMark* mark = ui.memory().peek<OpenPopupMark>(open_mark_id());
  return mark && mark->frame + 1 >= ui.frame();
}

Id popup_id(const Response& button) { return button.id.with("dropdown_popup"); }

bool is_open(toolkit::Ui& ui, const Response& button) { return tk::Popup::is_open(ui, popup_id(button)); }

Geometry geometry(const Options& options, std::size_t items, float widest_need, Rect button, Rect screen) {
  Geometry g;
  g.filterable = items >= kFilterFrom;
  g.width = std::max(options.min_width, (items > 0 ? widest_need : 0.0f) + kInset + kInset);
  const float filter = g.filterable ? kFilterHeight : 0.0f;
  const float limit = options.max_height.value_or(kDefaultMaxHeight);
  const float below = screen.max.y - button.max.y;
  const float above = button.min.y - screen.min.y;
  const float room = std::max(above, below) - kScreenMargin;
  g.list_height = std::max(std::min(room - filter, limit), kMinListHeight);
  const auto rows = static_cast<std::size_t>(std::floor(g.list_height / kRowHeight));
  g.page = std::max<std::size_t>(1, rows > 0 ? rows - 1 : 0);
  return g;
}

float item_need(toolkit::Ui& ui, const DropdownItem& item) {
  float need = measure_line(ui, kFamily, kLabelSize, item.label).extent.x;
  if (item.prefix) need += item.prefix_width ? *item.prefix_width + kInset : kPrefixAllowance;
  if (item.trailing) need += kTrailingAllowance;
  return need;
}

std::optional<std::size_t> show(toolkit::Ui& ui, const Response& button, std::vector<DropdownEntry>& entries,
                                const Options& options) {
  const Id popup = popup_id(button);
  const bool clicked = button.clicked_primary();
  const bool was_open = tk::Popup::is_open(ui, popup);
  auto forget = [&] {
    ui.memory().remove<DropdownState>(popup);
    ui.memory().remove<ListScroll>(scroll_id(popup));
  };
  if (!clicked && !was_open) {
    forget();
    return std::nullopt;
  }
  // Escape closes the popup; the key stays in the input for whatever else
  // listens to it this frame.
  if (was_open && !clicked && ui.input().key_pressed(tk::Key::Escape)) {
    tk::Popup::close(ui, popup);
    forget();
    return std::nullopt;
  }

  std::size_t items = 0;
  float widest = 0.0f;
  for (const DropdownEntry& e : entries)
    if (const auto* item = std::get_if<DropdownItem>(&e)) {
      ++items;
      widest = std::max(widest, item_need(ui, *item));
    }
  const Geometry g = geometry(options, items, widest, button.rect, ui.display_rect());

  const DropdownState* stored = ui.memory().peek<DropdownState>(popup);
  const bool fresh = stored == nullptr;
  DropdownState state = stored ? *stored : DropdownState{};
  const KeyOutcome keys = was_open ? state.take_keys(ui, g.filterable) : KeyOutcome{};
  const std::optional<Vec2> pointer = ui.pointer();
  const bool moved = !fresh && pointer != state.last_pointer;
  state.last_pointer = pointer;

  const auto palette = theme::current();
  tk::PopupOptions po;
  po.gap = kGap;
  po.width = g.width + 2.0f * kMenuMargin;
  po.padding = kMenuMargin;
  po.spacing = 0.0f;
  po.background = roles::surface_raised(*palette);
  po.border = roles::menu_border(*palette);
  po.rounding = kPopupRadius;
  Response anchor = button;
  if (options.align) {
    const PopupAlign a = *options.align;
    po.side = a == PopupAlign::AboveLeft || a == PopupAlign::AboveRight ? tk::Side::Above : tk::Side::Below;
    // Right edges aligned: the toolkit aligns left edges, so the anchor
    // reaches as far left as the popup is wide.
    if (a == PopupAlign::BelowRight || a == PopupAlign::AboveRight)
      anchor.rect.min.x = std::min(button.rect.min.x, button.rect.max.x - po.width);
  }

  std::optional<std::size_t> chosen;
  std::optional<std::size_t> hovered;
  bool shown = false;
  {
    tk::Popup p(ui, popup, anchor, po);
    if (p) {
      shown = true;
      chosen = popup_body(ui, p.lay(), entries, g, fresh, state, keys, hovered, popup);
    }
  }
  if (shown) ui.memory().insert(open_mark_id(), OpenPopupMark{ui.frame()});
  if (moved && hovered) state.highlighted = hovered;
  if (shown && !chosen)
    ui.memory().insert(popup, std::move(state));
  else
    forget();
  return chosen;
}

bool filter_field(Region& region, Id id, std::string& query, bool focus) {
  tk::Ui& ui = region.ui;
  const auto palette = theme::current();
  tk::Lay row = region.lay.child(region.lay.allocate(kRowHeight), tk::Direction::LeftToRight, kInset);
  const LineText icon =
      measure_line(ui, icon_font::kRegularFamily, kIconSize, icon_font::icons::magnifying_glass.glyph());
  const Rect icon_rect = row.allocate(Vec2{icon.extent.x, kRowHeight});
  paint_line(ui, icon, {icon_rect.min.x, icon_rect.center().y - icon.extent.y * 0.5f},
             roles::text_disabled(*palette));
  const Rect field = row.allocate(Vec2{row.available().x, kRowHeight});
  if (focus || ui.focused().none()) ui.request_focus(id);
  LineEditStyle style(kFamily, kLabelSize, roles::text_primary(*palette));
  style.hint = kFilterHint;
  style.hint_color = roles::text_disabled(*palette);
  const LineEditResult edited = line_edit(ui, field, id, query, style);
  const Rect sep = region.lay.allocate(kFilterHeight - kRowHeight);
  tk::Paint(ui).line({sep.min.x + kSeparatorInset, sep.center().y}, {sep.max.x - kSeparatorInset, sep.center().y},
                     1.0f, roles::menu_border(*palette));
  return edited.text_changed;
}

void no_matches_row(Region& region) {
  const Rect r = region.lay.allocate(kRowHeight);
  const LineText text = measure_line(region.ui, kFamily, kLabelSize, kNoMatches);
  paint_line(region.ui, text, {r.min.x + kInset, r.center().y - text.extent.y * 0.5f},
             roles::text_disabled(*theme::current()));
}

}  // namespace quorvexia::app::ui::dropdown
