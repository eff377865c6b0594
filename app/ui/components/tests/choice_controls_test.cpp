// The choice controls beside the dropdown: segmented control, tabs,
// selectable rows, menu entries and looks, the card picker and the sticky
// popup, in harness frames.
#include <optional>
#include <string>
#include <vector>

#include "app/ui/components/card_picker.hpp"
#include "app/ui/components/dropdown.hpp"
#include "app/ui/components/icon_button.hpp"
#include "app/ui/components/menubar.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/segmented_control.hpp"
#include "app/ui/components/select.hpp"
#include "app/ui/components/selectable_row.hpp"
#include "app/ui/components/sticky_popup.hpp"
#include "app/ui/components/tabs.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/theme/icons.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/input/keys.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;
namespace icons = quorvexia::app::ui::icon_font::icons;

void choice_click(KitHarness& k, tk::Vec2 at, const std::function<void()>& frame,
           tk::PointerButton b = tk::PointerButton::Primary) {
  k.h.pointer_to(at);
  k.h.press(b);
  frame();
  k.h.release(b);
  frame();
}

// ---- segmented control ----------------------------------------------------

struct SegmentsFixture {
  KitHarness k;
  std::vector<ui::Segment> segments;
  std::optional<std::size_t> selected;
  ui::SegmentedResponse last;
  std::vector<bool> changes;
  void frame() {
    k.column([&](ui::Region& r) {
      last = ui::SegmentedControl::with_optional(tk::Id::of("timecode_source"), segments, selected).show(r);
      changes.push_back(last.changed);
    });
  }
  const tk::DrawRecorder::Fill* pill() const {
    for (const auto& f : k.h.drawn().fills())
      if (f.color == ui::roles::button_bg(*ui::theme::current()) && f.rect.height() == 20.0f) return &f;
    return nullptr;
  }
};

TEST(SegmentedControl, ClicksChangeOnlyToAnotherSegment) {
  SegmentsFixture s;
  s.segments = {{std::nullopt, "Internal"}, {std::nullopt, "SMPTE"}, {std::nullopt, "MTC"}};
  struct Case {
    const char* what;
    std::optional<std::size_t> given;
    std::size_t clicked;
    std::size_t selected;
    bool changed;
  } cases[] = {
      {"the selected segment", 1, 1, 1, false},
      {"another segment", 1, 2, 2, true},
      {"no selection, segment 0", std::nullopt, 0, 0, true},
      {"a selection beyond the segments", 9, 0, 0, true},
  };
  for (const Case& c : cases) {
    s.selected = c.given;
    s.frame();
    s.frame();
    s.changes.clear();
    choice_click(s.k, s.last.segment_rects[c.clicked].center(), [&] { s.frame(); });
    EXPECT_EQ(s.last.selected, c.selected) << c.what;
    EXPECT_EQ(s.changes, (std::vector<bool>{false, c.changed})) << c.what;
    // The pill is under the clicked segment in the frame of the click.
    ASSERT_NE(s.pill(), nullptr) << c.what;
  }
}

TEST(SegmentedControl, NoPillWithoutAMatchingSelection) {
  for (const std::optional<std::size_t> given : {std::optional<std::size_t>{}, std::optional<std::size_t>{9}}) {
    SegmentsFixture s;
    s.segments = {{std::nullopt, "Simple"}, {std::nullopt, "Remap"}};
    s.selected = given;
    s.frame();
    EXPECT_EQ(s.pill(), nullptr);
    EXPECT_FALSE(s.last.changed);
    EXPECT_EQ(s.last.selected, given.value_or(0));
  }
}

TEST(SegmentedControl, WidthIsTheSegmentsPlusPadding) {
  SegmentsFixture s;
  s.frame();
  EXPECT_EQ(s.last.rect.size(), (tk::Vec2{4, 24})) << "no segment: the track alone";
  EXPECT_TRUE(s.last.segment_rects.empty());
  s.segments = {{std::nullopt, "Linear"}};
  s.selected = 0;
  s.frame();
  const float content = ui::measure_line(s.k.h.ui(), "medium", 11.0f, "Linear").extent.x;
  EXPECT_FLOAT_EQ(s.last.segment_rects[0].width(), content + 14.0f);
  EXPECT_FLOAT_EQ(s.last.rect.width(), content + 14.0f + 4.0f);
  s.segments.push_back({icons::magnifying_glass, "Search"});
  s.frame();
  EXPECT_FLOAT_EQ(s.last.segment_rects[1].min.x, s.last.segment_rects[0].max.x + 2.0f);
  EXPECT_FLOAT_EQ(s.last.segment_rects[1].min.y, s.last.rect.min.y + 2.0f);
}

TEST(SegmentedControl, ThePillSlidesToANewSelectionAndSettles) {
  SegmentsFixture s;
  s.segments = {{std::nullopt, "Internal"}, {std::nullopt, "SMPTE"}, {std::nullopt, "MTC"}};
  s.selected = 0;
  s.frame();
  ASSERT_EQ(s.pill()->rect.min.x, s.last.segment_rects[0].min.x) << "a new control shows its pill in place";
  s.selected = 2;
  s.frame();
  s.frame();
  const float mid = s.pill()->rect.min.x;
  EXPECT_GT(mid, s.last.segment_rects[0].min.x);
  EXPECT_LT(mid, s.last.segment_rects[2].min.x);
  // The selected segment's text has the selected colour while the pill moves.
  const auto* mtc = s.k.h.drawn().find_text("MTC");
  ASSERT_NE(mtc, nullptr);
  EXPECT_EQ(mtc->color, ui::roles::button_text(*ui::theme::current()));
  for (int i = 0; i < 12; ++i) s.frame();
  EXPECT_FLOAT_EQ(s.pill()->rect.min.x, s.last.segment_rects[2].min.x);
  EXPECT_FLOAT_EQ(s.pill()->rect.width(), s.last.segment_rects[2].width());
}

// ---- tabs -----------------------------------------------------------------

TEST(Tabs, StripWidthAndLead) {
  const float widths[] = {40, 50, 60};
  struct Case {
    float available;
    bool centered;
    float lead;
  } cases[] = {{400, true, 64}, {400, false, 0}, {200, true, 0}, {273, true, 0.5f}};
  for (const Case& c : cases) {
    const ui::tabs::Strip s = ui::tabs::strip(widths, c.available, c.centered);
    EXPECT_FLOAT_EQ(s.total, 272.0f);
    EXPECT_FLOAT_EQ(s.lead, c.lead) << c.available << " " << c.centered;
  }
  EXPECT_FLOAT_EQ(ui::tabs::strip({}, 400, true).total, 0.0f);
}

struct TabsFixture {
  KitHarness k;
  std::vector<ui::Tab> tabs{{"Layers", icons::magnifying_glass}, {"Clips", icons::check}, {"Output", icons::caret_down}};
  std::size_t selected = 0;
  bool centered = true;
  ui::TabsResponse last;
  std::vector<bool> changes;
  void frame() {
    k.column([&](ui::Region& r) {
      last = ui::Tabs{tabs, selected, centered}.show(r);
      changes.push_back(last.changed);
    });
  }
  const tk::DrawRecorder::Fill* fill(tk::Rect r) const { return k.fill_at(r); }
};

TEST(Tabs, ClicksAndTheClampedSelection) {
  const tk::Color32 selected_fill = tk::Color32::from_unmultiplied(136, 140, 144, 54);
  const tk::Color32 hover_fill = tk::Color32::from_unmultiplied(136, 140, 144, 28);
  TabsFixture t;
  t.selected = 9;
  t.frame();
  t.frame();
  EXPECT_EQ(t.last.selected, 2u) << "beyond the last: the last";
  EXPECT_FALSE(t.last.changed) << "and not a change";
  ASSERT_NE(t.fill(t.last.tab_rects[2]), nullptr);
  EXPECT_EQ(t.fill(t.last.tab_rects[2])->color, selected_fill);

  t.selected = 1;
  t.changes.clear();
  choice_click(t.k, t.last.tab_rects[1].center(), [&] { t.frame(); });
  EXPECT_EQ(t.changes, (std::vector<bool>{false, false})) << "the selected tab";
  // Hovered and selected: never the hover fill.
  EXPECT_EQ(t.fill(t.last.tab_rects[1])->color, selected_fill);

  t.changes.clear();
  choice_click(t.k, t.last.tab_rects[0].center(), [&] { t.frame(); });
  EXPECT_EQ(t.changes, (std::vector<bool>{false, true}));
  EXPECT_EQ(t.last.selected, 0u);
  EXPECT_EQ(t.fill(t.last.tab_rects[0])->color, selected_fill) << "drawn selected in the frame of the click";
  EXPECT_EQ(t.fill(t.last.tab_rects[1]), nullptr);
  EXPECT_EQ(t.k.h.ui().cursor(), tk::CursorIcon::Hand);
  t.k.h.pointer_to(t.last.tab_rects[2].center());
  t.frame();
  EXPECT_EQ(t.fill(t.last.tab_rects[2])->color, hover_fill);
}

TEST(Tabs, TabsAreLaidOutFromTheMeasuredLabels) {
  TabsFixture t;
  t.frame();
  t.frame();
  float total = 0;
  for (std::size_t i = 0; i < t.tabs.size(); ++i) {
    const float label = ui::measure_line(t.k.h.ui(), "medium", 12.0f, t.tabs[i].label).extent.x;
    EXPECT_FLOAT_EQ(t.last.tab_rects[i].width(), label + 38.0f);
    EXPECT_FLOAT_EQ(t.last.tab_rects[i].height(), 24.0f);
    total += label + 38.0f;
  }
  total += 8.0f;
  const float lead = std::round((t.k.area.width() - total) * 0.5f * 32.0f) / 32.0f;
  EXPECT_FLOAT_EQ(t.last.tab_rects[0].min.x, t.k.area.min.x + lead);
  EXPECT_FLOAT_EQ(t.last.tab_rects[1].min.x, t.last.tab_rects[0].max.x + 4.0f);
  const auto* label = t.k.h.drawn().find_text("Clips");
  ASSERT_NE(label, nullptr);
  EXPECT_FLOAT_EQ(label->position.x, t.last.tab_rects[1].min.x + 28.0f);
  EXPECT_EQ(label->color, ui::roles::text_secondary(*ui::theme::current()));
}

// ---- selectable rows ------------------------------------------------------

struct SelectableRowFixture {
  KitHarness k;
  bool selected = false;
  ui::SelectableRowResponse row;
  bool button_clicked = false;
  bool repaint_asked = false;
  void frame() {
    k.column([&](ui::Region& r) {
      row = ui::selectable_row(r, tk::Id::of("bz_row_", 7), selected, [&](ui::Region& c) {
        quorvexia::app::ui::theme::label(c.ui, c.lay, ui::selectable::row_text("Blind Zone 1", selected));
        button_clicked |= ui::icon_button::icon_button(c, icons::check).clicked_primary();
      });
      repaint_asked = r.ui.repaint().next_frame_at().has_value();
    });
  }
  const tk::DrawRecorder::Fill* fill() const {
    for (const auto& f : k.h.drawn().fills())
      if (f.color == ui::roles::surface_active(*ui::theme::current())) return &f;
    return nullptr;
  }
};

TEST(SelectableRow, HoverFillFollowsOneFrameLateWithARepaint) {
  SelectableRowFixture r;
  r.frame();
  r.frame();
  EXPECT_EQ(r.fill(), nullptr);
  EXPECT_FALSE(r.repaint_asked);
  r.k.h.pointer_to(r.row.response.rect.min + tk::Vec2{200, 2});
  r.frame();
  EXPECT_EQ(r.fill(), nullptr) << "the fill follows last frame's hover";
  EXPECT_TRUE(r.repaint_asked) << "entering asks for the next frame";
  r.frame();
  ASSERT_NE(r.fill(), nullptr);
  const tk::Rect frame = r.row.response.rect;
  EXPECT_EQ(r.fill()->rect, (tk::Rect{{frame.min.x - 4, frame.min.y}, {frame.max.x + 4, frame.max.y}}));
  EXPECT_FALSE(r.repaint_asked);
  r.k.h.pointer_to({700, 700});
  r.frame();
  EXPECT_TRUE(r.repaint_asked) << "leaving too";
  r.frame();
  EXPECT_EQ(r.fill(), nullptr);
  r.selected = true;
  r.frame();
  EXPECT_NE(r.fill(), nullptr) << "selected rows are filled";
}

TEST(SelectableRow, AButtonInsideWorksAndTheRowSeesTheClick) {
  SelectableRowFixture r;
  r.frame();
  r.frame();
  // The icon button sits after the label.
  tk::Rect button{};
  for (const auto& t : r.k.h.drawn().texts())
    if (t.text == icons::check.glyph()) button = {t.position, t.position + tk::Vec2{4, 4}};
  ASSERT_NE(button.min.x, 0.0f);
  bool row_clicked = false;
  choice_click(r.k, button.min + tk::Vec2{2, 2}, [&] {
    r.frame();
    row_clicked |= r.row.clicked;
  });
  EXPECT_TRUE(r.button_clicked);
  EXPECT_TRUE(row_clicked);
}

TEST(SelectableRow, DoubleClickReportsBothAndSecondaryClicksAreTheirOwn) {
  SelectableRowFixture r;
  r.frame();
  const tk::Vec2 at = r.row.response.rect.min + tk::Vec2{200, 4};
  choice_click(r.k, at, [&] { r.frame(); });
  EXPECT_TRUE(r.row.clicked);
  EXPECT_FALSE(r.row.double_clicked);
  choice_click(r.k, at, [&] { r.frame(); });
  EXPECT_TRUE(r.row.clicked);
  EXPECT_TRUE(r.row.double_clicked);
  r.k.h.advance(1.0);
  choice_click(r.k, at, [&] { r.frame(); });
  EXPECT_FALSE(r.row.double_clicked) << "too late for a double click";
  choice_click(r.k, at, [&] { r.frame(); }, tk::PointerButton::Secondary);
  EXPECT_TRUE(r.row.secondary_clicked);
  EXPECT_FALSE(r.row.clicked);
  // A press that began outside the row is no click on it.
  r.k.h.pointer_to({700, 700});
  r.k.h.press();
  r.frame();
  r.k.h.pointer_to(at);
  r.k.h.release();
  r.frame();
  EXPECT_FALSE(r.row.clicked);
}

// ---- menu entries ---------------------------------------------------------

TEST(MenuItem, SizeShortcutCheckAndDisabled) {
  KitHarness k;
  tk::Response plain, both, long_label, disabled;
  auto frame = [&] {
    k.column([&](ui::Region& r) {
      plain = ui::MenuItem("Macros & Layers").ui(r);
      both = ui::MenuItem("Clip Options").shortcut("no room").checked(true).ui(r);
      long_label = ui::MenuItem("An entry with a label long enough to be wider than the minimum").ui(r);
      disabled = ui::MenuItem("Output Groups").shortcut("Ctrl+G").enabled(false).ui(r);
    });
  };
  frame();
  frame();
  EXPECT_EQ(plain.rect.size(), (tk::Vec2{212, 20}));
  EXPECT_GT(long_label.rect.width(), 212.0f);
  EXPECT_FLOAT_EQ(long_label.rect.height(), 20.0f);
  const auto* note = k.h.drawn().find_text("no room");
  const auto* check = k.h.drawn().find_text(icons::check.glyph());
  ASSERT_NE(note, nullptr);
  ASSERT_NE(check, nullptr);
  const float check_w = ui::measure_line(k.h.ui(), "phosphor-regular", 14.0f, icons::check.glyph()).extent.x;
  EXPECT_FLOAT_EQ(check->position.x + check_w, both.rect.max.x - 4.0f) << "the check mark at the right end";
  const float note_w = ui::measure_line(k.h.ui(), "sans", 12.0f, "no room").extent.x;
  EXPECT_LT(note->position.x + note_w, check->position.x) << "the shortcut left of the check mark";
  const auto* greyed = k.h.drawn().find_text("Ctrl+G");
  ASSERT_NE(greyed, nullptr);
  EXPECT_EQ(greyed->color, ui::roles::text_disabled(*ui::theme::current()));
  bool clicked = false;
  choice_click(k, disabled.rect.center(), [&] {
    frame();
    clicked |= disabled.clicked_primary();
  });
  EXPECT_FALSE(clicked);
  choice_click(k, plain.rect.center(), [&] {
    frame();
    clicked |= plain.clicked_primary();
  });
  EXPECT_TRUE(clicked);
  // Hovered: the dropdown style's hover fill.
  const auto* hover = k.fill_at(plain.rect);
  ASSERT_NE(hover, nullptr);
  EXPECT_EQ(hover->color, ui::roles::surface_hover(*ui::theme::current()));
}

TEST(MenuItem, MenuLooks) {
  const auto palette = ui::theme::current();
  ui::menubar::MenuLook bar, menu;
  ui::menubar::menubar_style(bar);
  ui::menubar::dropdown_style(menu);
  EXPECT_EQ(bar.style.item_height, 24.0f);
  EXPECT_EQ(menu.style.item_height, 20.0f);
  EXPECT_EQ(bar.style.button_padding, (tk::Vec2{10, 4}));
  EXPECT_EQ(menu.style.button_padding, (tk::Vec2{4, 4}));
  EXPECT_EQ(menu.style.menu_margin, 4.0f);
  EXPECT_EQ(menu.window_radius, 6.0f);
  EXPECT_EQ(menu.window_fill, ui::roles::surface_raised(*palette));
  EXPECT_EQ(menu.window_outline, ui::roles::menu_border(*palette));
  EXPECT_FALSE(bar.window_radius) << "the bar keeps its frame";
  for (const auto* look : {&menu.style.hovered, &menu.style.open, &menu.style.pressed}) {
    EXPECT_EQ(look->weak_fill, ui::roles::surface_hover(*palette));
    EXPECT_EQ(look->outline, tk::Color32::transparent());
    EXPECT_EQ(look->corner_radius, 4.0f);
  }
  for (const auto* look : {&bar.style.hovered, &bar.style.open, &bar.style.pressed})
    EXPECT_EQ(look->weak_fill, ui::roles::surface_active(*palette));
  EXPECT_EQ(menu.style.rest.weak_fill, tk::Color32::transparent());
  EXPECT_EQ(bar.style.rest.weak_fill, tk::Color32::transparent());
}

// ---- card picker ----------------------------------------------------------

const ui::Card kPickerCards[] = {
    {icons::check, "Shape", "One line."},
    {icons::check, "Text", "A description long enough to wrap over three lines of a card this narrow, or so."},
    {icons::check, "Image", "One line."},
    {icons::check, "Video", "One line."},
    {icons::check, "Audio", "One line."},
};

TEST(CardPicker, RowsAreAsHighAsTheirTallestDescription) {
  KitHarness k;
  k.settled_column([&](ui::Region& r) {
    const ui::card_picker::CardRows rows = ui::card_picker::layout_rows(r.ui, kPickerCards, 2, 180.0f);
    ASSERT_EQ(rows.heights.size(), 3u);
    const float one = rows.descriptions[0].size().y;
    const float tall = rows.descriptions[1].size().y;
    EXPECT_GE(tall, 3 * one) << "the long description wraps";
    EXPECT_FLOAT_EQ(rows.heights[0], tall + 42.0f);
    EXPECT_FLOAT_EQ(rows.heights[1], one + 42.0f);
    EXPECT_FLOAT_EQ(rows.heights[2], one + 42.0f) << "the last row holds one card";
  });
}

struct CardDialogFixture {
  KitHarness k;
  std::optional<std::size_t> chosen;
  std::span<const ui::Card> cards = kPickerCards;
  void frame() {
    k.column([&](ui::Region& r) { chosen = ui::card_picker::render_dialog(r, tk::Id::of("layer_type_dialog"), cards); });
  }
  void key(tk::Key key) {
    k.h.key(key);
    frame();
  }
  const tk::DrawRecorder::Fill* lit() const {
    for (const auto& f : k.h.drawn().fills())
      if (f.color == ui::card_picker::kDialogHighlight) return &f;
    return nullptr;
  }
};

TEST(CardPicker, DialogKeysClampAndEnterPicksTheKeyboardCard) {
  CardDialogFixture d;
  d.frame();
  d.key(tk::Key::Right);
  d.key(tk::Key::Down);
  d.key(tk::Key::Enter);
  EXPECT_EQ(d.chosen, 3u);
  d.key(tk::Key::Down);
  d.key(tk::Key::Enter);
  EXPECT_EQ(d.chosen, 4u) << "down from 3 is clamped to 4";
  d.key(tk::Key::Left);
  d.key(tk::Key::Left);
  d.key(tk::Key::Left);
  d.key(tk::Key::Up);
  d.key(tk::Key::Enter);
  EXPECT_EQ(d.chosen, 0u) << "up from 1 is clamped to 0";
  // Enter with the pointer over card 2 picks the keyboard's card.
  const tk::Vec2 origin = d.k.area.min + tk::Vec2{12, 12};
  d.k.h.pointer_to(origin + tk::Vec2{20, 100});
  d.frame();
  d.key(tk::Key::Enter);
  EXPECT_EQ(d.chosen, 0u);
}

TEST(CardPicker, ReopenedDialogStartsOnTheFirstCard) {
  CardDialogFixture d;
  d.frame();
  d.key(tk::Key::Down);
  d.key(tk::Key::Right);
  d.k.h.step([](tk::Ui&) {});  // a pass without the dialog
  d.frame();
  d.key(tk::Key::Enter);
  EXPECT_EQ(d.chosen, 0u);
  d.cards = {};
  d.key(tk::Key::Enter);
  EXPECT_EQ(d.chosen, std::nullopt) << "no cards: nothing is chosen";
}

// ---- sticky popup ---------------------------------------------------------

struct StickyFixture {
  KitHarness k;
  tk::Rect anchor{{20, 20}, {60, 40}};
  bool request = false;
  bool shown = false;
  std::optional<int> picked;
  ui::Response dropdown_box;
  bool with_dropdown = false;
  void frame() {
    k.column([&](ui::Region& r) {
      shown = ui::sticky_popup_frame(r, tk::Id::of("fx_color_pads", 3), anchor, request, [&](ui::Region& c) {
        c.lay.allocate(40.0f);
        if (!with_dropdown) return;
        dropdown_box = ui::Select("Colour").ui(c);
        ui::Dropdown<int> d;
        for (int i = 0; i < 12; ++i) d.item(i, ui::DropdownItem::make("Colour " + std::to_string(i)));
        if (auto v = std::move(d).show(c.ui, dropdown_box)) picked = v;
      });
    });
    request = false;
  }
  bool open() { return ui::is_sticky_popup_open(k.h.ui(), tk::Id::of("fx_color_pads", 3)); }
};

TEST(StickyPopup, ClosesOnlyOnAClickOutsideItAndItsAnchor) {
  StickyFixture s;
  s.frame();
  EXPECT_FALSE(s.shown);
  s.request = true;
  s.frame();
  EXPECT_TRUE(s.shown) << "shown in the frame of the request";
  s.frame();
  EXPECT_TRUE(s.shown);
  choice_click(s.k, s.anchor.center(), [&] { s.frame(); });
  EXPECT_TRUE(s.open()) << "an anchor click keeps it";
  const tk::Rect popup = *s.k.h.ui().last_area_rect(tk::Id::of("fx_color_pads", 3).with("sticky_popup"));
  choice_click(s.k, popup.center(), [&] { s.frame(); });
  EXPECT_TRUE(s.open()) << "a click inside keeps it";
  // A secondary click outside closes it; it is still drawn in that frame.
  s.k.h.pointer_to({600, 600});
  s.k.h.press(tk::PointerButton::Secondary);
  s.frame();
  s.k.h.release(tk::PointerButton::Secondary);
  s.frame();
  EXPECT_TRUE(s.shown);
  EXPECT_FALSE(s.open());
  s.frame();
  EXPECT_FALSE(s.shown);
}

TEST(StickyPopup, ClicksWithoutAPointerPositionNeverCloseIt) {
  StickyFixture s;
  s.request = true;
  s.frame();
  s.k.h.push(tk::PointerButtonEvent{tk::PointerButton::Primary, true, {600, 600}, {}});
  s.k.h.push(tk::PointerButtonEvent{tk::PointerButton::Primary, false, {600, 600}, {}});
  s.k.h.push(tk::PointerLeft{});
  s.frame();
  EXPECT_TRUE(s.open());
  ui::close_sticky_popup(s.k.h.ui(), tk::Id::of("fx_color_pads", 3));
  s.frame();
  EXPECT_FALSE(s.shown) << "closed by the caller";
}

TEST(StickyPopup, PickingFromADropdownInsideKeepsItOpen) {
  StickyFixture s;
  s.with_dropdown = true;
  s.request = true;
  s.frame();
  s.frame();
  choice_click(s.k, s.dropdown_box.rect.center(), [&] { s.frame(); });
  s.frame();
  ASSERT_TRUE(ui::dropdown::is_open(s.k.h.ui(), s.dropdown_box));
  const tk::Rect sticky = *s.k.h.ui().last_area_rect(tk::Id::of("fx_color_pads", 3).with("sticky_popup"));
  // A row of the dropdown below the sticky popup's rectangle.
  const tk::DrawRecorder::Text* row = nullptr;
  for (const auto& t : s.k.h.drawn().texts())
    if (t.text.starts_with("Colour ") && t.position.y > sticky.max.y + 2) {
      row = &t;
      break;
    }
  ASSERT_NE(row, nullptr);
  const int expected = std::stoi(row->text.substr(7));
  choice_click(s.k, row->position + tk::Vec2{2, 6}, [&] { s.frame(); });
  EXPECT_EQ(s.picked, expected);
  EXPECT_TRUE(s.open());
  s.frame();
  EXPECT_TRUE(s.shown);
}

}  // namespace
