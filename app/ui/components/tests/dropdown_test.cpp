// The dropdown in harness frames: opening and closing, the filter field and
// type-ahead, filtering with headers, the highlight on opening, keys and
// pointer, picks by click and Enter, sizes and placement; and the select
// box that is its usual face.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/components/dropdown.hpp"
#include "app/ui/components/dropdown/row.hpp"
#include "app/ui/components/menubar.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/select.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/input/keys.hpp"
#include "app/ui/toolkit/layout/area.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;
using ui::Dropdown;
using ui::DropdownItem;
namespace dd = ui::dropdown;

struct DropEntry {
  enum Kind { Item, Header, Separator } kind = Item;
  std::string label;
  bool enabled = true;
};

std::vector<DropEntry> drop_items(std::initializer_list<const char*> labels) {
  std::vector<DropEntry> out;
  for (const char* l : labels) out.push_back({DropEntry::Item, l});
  return out;
}
std::vector<DropEntry> drop_numbered(int n, const char* prefix = "Item ") {
  std::vector<DropEntry> out;
  for (int i = 0; i < n; ++i) out.push_back({DropEntry::Item, prefix + std::to_string(i)});
  return out;
}

// A select box and its dropdown over `entries`; item values are their
// ordinals, `selected` marks the current one.
struct DropFixture {
  KitHarness k;
  std::vector<DropEntry> entries;
  std::optional<std::size_t> selected;
  dd::Options options;
  tk::Rect area_override{};
  ui::Response box;
  std::optional<std::size_t> picked;
  std::vector<std::size_t> picks;

  explicit DropFixture(std::vector<DropEntry> e) : entries(std::move(e)) {}

  void frame() {
    k.column([&](ui::Region& r) {
      box = ui::Select("Waveform").min_width(100.0f).ui(r);
      Dropdown<std::size_t> d;
      std::size_t ordinal = 0;
      for (const DropEntry& e : entries) {
        if (e.kind == DropEntry::Header) {
          d.header(e.label);
        } else if (e.kind == DropEntry::Separator) {
          d.separator();
        } else {
          DropdownItem item = DropdownItem::make(e.label).with_selected(selected == ordinal);
          item.enabled = e.enabled;
          d.item(ordinal++, std::move(item));
        }
      }
      if (options.max_height) d.max_height(*options.max_height);
      d.min_width(options.min_width);
      picked = std::move(d).show(r.ui, box);
      if (picked) picks.push_back(*picked);
    });
  }
  void click_at(tk::Vec2 p) {
    k.h.pointer_to(p);
    k.h.press();
    frame();
    k.h.release();
    frame();
  }
  // Opens the popup and lets it settle (its height is measured in the first frame).
  void open() {
    frame();
    click_at(box.rect.center());
    frame();
  }
  tk::Id popup() const { return dd::popup_id(box); }
  bool is_open() { return tk::Popup::is_open(k.h.ui(), popup()); }
  const ui::DropdownState* state() { return k.h.memory().peek<ui::DropdownState>(popup()); }
  std::optional<std::size_t> highlighted() { return state() ? state()->highlighted : std::nullopt; }
  std::optional<tk::Rect> popup_rect() { return k.h.ui().last_area_rect(popup()); }
  // The middle of the row whose label was drawn as `text` last frame.
  std::optional<tk::Vec2> row_of(std::string_view text) {
    const auto* t = k.h.drawn().find_text(text);
    if (!t) return std::nullopt;
    return tk::Vec2{t->position.x + 2, t->position.y + 6};
  }
  void key(tk::Key key) {
    k.h.key(key);
    frame();
  }
  void type(std::string_view s) {
    k.h.type(s);
    frame();
  }
  const tk::DrawRecorder::Text* text(std::string_view s) const { return k.h.drawn().find_text(s); }
};

TEST(Dropdown, FilterFieldFromSixteenItemsHeadersAndSeparatorsNotCounted) {
  struct Case {
    int items;
    bool filter;
  } cases[] = {{15, false}, {16, true}};
  for (const Case& c : cases) {
    auto list = drop_numbered(c.items);
    list.insert(list.begin(), {DropEntry::Header, "Group"});
    list.insert(list.begin() + 4, {DropEntry::Separator, ""});
    list.insert(list.begin() + 6, {DropEntry::Header, "Other"});
    DropFixture f(list);
    f.open();
    ASSERT_TRUE(f.is_open());
    EXPECT_EQ(f.text(dd::kFilterHint) != nullptr, c.filter) << c.items;
    const tk::Rect popup = *f.popup_rect();
    const auto* header = f.text("Group");
    ASSERT_NE(header, nullptr);
    // The list starts below the 28 points the filter takes.
    const float list_top = popup.min.y + dd::kMenuMargin + (c.filter ? dd::kFilterHeight : 0.0f);
    EXPECT_NEAR(header->position.y, list_top + (dd::kRowHeight - dd::kHeaderSize) * 0.5f, 1.0f) << c.items;
    if (c.filter) {
      EXPECT_EQ(f.k.h.ui().focused(), f.popup().with("dropdown_filter")) << "the filter field has focus";
      f.type("7");
      EXPECT_EQ(f.state()->query, "7");
      EXPECT_EQ(f.state()->type_ahead, "");
    } else {
      f.type("item 7");
      EXPECT_EQ(f.state()->type_ahead, "item 7");
      EXPECT_EQ(f.highlighted(), 7u);
    }
  }
}

std::vector<DropEntry> waves_and_more() {
  std::vector<DropEntry> list{{DropEntry::Header, "Basic"}, {DropEntry::Item, "Sine"},  {DropEntry::Item, "Square"},
                          {DropEntry::Item, "Saw"},     {DropEntry::Separator, ""},     {DropEntry::Header, "Other"},
                          {DropEntry::Item, "Noise"}};
  for (char c = 'A'; c <= 'M'; ++c) list.push_back({DropEntry::Item, std::string("Pulse ") + c});
  return list;
}

TEST(Dropdown, FilterKeepsMatchingItemsUnderTheirHeadersAndHighlightsTheFirst) {
  DropFixture f(waves_and_more());
  f.selected = 3;  // Noise
  f.open();
  EXPECT_EQ(f.highlighted(), 3u);
  f.type("sq");
  EXPECT_NE(f.text("Basic"), nullptr);
  EXPECT_EQ(f.text("Other"), nullptr);
  EXPECT_EQ(f.text("Sine"), nullptr);
  EXPECT_EQ(f.text("Noise"), nullptr);
  // "Square" with its matched part in the emphasis colour.
  const auto* match = f.text("Sq");
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->color, ui::roles::accent_muted(*ui::theme::current()));
  EXPECT_NE(f.text("uare"), nullptr);
  EXPECT_EQ(f.highlighted(), 0u) << "the first match of the new list";
  f.key(tk::Key::Enter);
  EXPECT_EQ(f.picked, 1u) << "Square's own value, not its filtered place";
  EXPECT_FALSE(f.is_open());
}

TEST(Dropdown, NoMatchesShowsOnlyItsRowAndEnterPicksNothing) {
  DropFixture f(waves_and_more());
  f.open();
  f.type("zz");
  EXPECT_NE(f.text(dd::kNoMatches), nullptr);
  EXPECT_EQ(f.text("Basic"), nullptr);
  EXPECT_EQ(f.highlighted(), std::nullopt);
  f.key(tk::Key::Enter);
  EXPECT_TRUE(f.picks.empty());
  EXPECT_TRUE(f.is_open());
  // Home and Backspace edit the query while the filter field is shown.
  f.key(tk::Key::Backspace);
  EXPECT_EQ(f.state()->query, "z");
}

TEST(Dropdown, OpeningHighlightsTheSelectedItemAndCentresIt) {
  DropFixture f(drop_numbered(50));
  f.selected = 39;
  f.frame();
  f.click_at(f.box.rect.center());
  // The first frame of the popup already highlights the 40th item.
  EXPECT_EQ(f.highlighted(), 39u);
  f.frame();
  const tk::Rect popup = *f.popup_rect();
  const auto* row = f.text("Item 39");
  ASSERT_NE(row, nullptr);
  const float list_top = popup.min.y + dd::kMenuMargin + dd::kFilterHeight;
  const float list_bottom = popup.max.y - dd::kMenuMargin;
  EXPECT_NEAR(row->position.y + 6.0f, (list_top + list_bottom) * 0.5f, 2.0f) << "scrolled to the middle";
  EXPECT_EQ(f.highlighted(), 39u);
}

TEST(Dropdown, WithoutSelectionTheFirstEnabledItemIsHighlighted) {
  auto list = drop_items({"Off", "Red", "Green"});
  list[0].enabled = false;
  DropFixture f(list);
  f.open();
  EXPECT_EQ(f.highlighted(), 1u);
  f.key(tk::Key::Up);
  EXPECT_EQ(f.highlighted(), 2u) << "Up from the first enabled wraps past the disabled row";
}

TEST(Dropdown, EnterOnADisabledSelectedRowPicksNothing) {
  auto list = drop_items({"Off", "Red", "Green"});
  list[0].enabled = false;
  DropFixture f(list);
  f.selected = 0;
  f.frame();
  f.click_at(f.box.rect.center());
  EXPECT_EQ(f.highlighted(), 0u) << "the current value is highlighted even when disabled";
  f.key(tk::Key::Enter);
  EXPECT_TRUE(f.picks.empty());
  EXPECT_TRUE(f.is_open());
  // Clicking it picks nothing either.
  f.click_at(*f.row_of("Off"));
  EXPECT_TRUE(f.picks.empty());
}

TEST(Dropdown, APickClosesInItsFrameAndReopeningStartsFresh) {
  DropFixture f(drop_items({"Sine", "Square", "Saw"}));
  f.selected = 0;
  f.open();
  f.key(tk::Key::Down);
  f.key(tk::Key::Down);
  EXPECT_EQ(f.highlighted(), 2u);
  f.k.h.key(tk::Key::Enter);
  f.frame();
  EXPECT_EQ(f.picked, 2u);
  EXPECT_FALSE(f.is_open()) << "closed in the frame of the pick";
  EXPECT_EQ(f.state(), nullptr) << "the record is gone";
  f.frame();
  EXPECT_EQ(f.picked, std::nullopt) << "a pick is reported once";
  // Reopened, the highlight is on the selected item again.
  f.open();
  EXPECT_EQ(f.highlighted(), 0u);
  // A click on a row picks it the same way.
  const auto saw = f.row_of("Saw");
  ASSERT_TRUE(saw);
  f.k.h.pointer_to(*saw);
  f.k.h.press();
  f.frame();
  f.k.h.release();
  f.frame();
  EXPECT_EQ(f.picked, 2u);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.state(), nullptr);
}

TEST(Dropdown, ARestingPointerDoesNotTakeTheHighlightBackFromTheKeys) {
  DropFixture f(drop_items({"Sine", "Square", "Saw", "Noise"}));
  f.open();
  const auto square = f.row_of("Square");
  ASSERT_TRUE(square);
  f.k.h.pointer_to(*square);
  f.frame();
  EXPECT_EQ(f.highlighted(), 1u) << "a moving pointer highlights its row";
  f.key(tk::Key::Down);
  EXPECT_EQ(f.highlighted(), 2u);
  f.frame();
  f.frame();
  EXPECT_EQ(f.highlighted(), 2u) << "the pointer rests on Square";
  f.k.h.pointer_to(*square + tk::Vec2{3, 0});
  f.frame();
  EXPECT_EQ(f.highlighted(), 1u) << "it moved";
}

TEST(Dropdown, AClickOnTheButtonWhileOpenClosesWithoutAValue) {
  DropFixture f(drop_items({"Sine", "Square"}));
  f.open();
  ASSERT_TRUE(f.is_open());
  ASSERT_NE(f.state(), nullptr);
  f.click_at(f.box.rect.center());
  EXPECT_FALSE(f.is_open());
  EXPECT_TRUE(f.picks.empty());
  EXPECT_EQ(f.state(), nullptr);
  // Escape closes it too and stays in the input.
  f.open();
  ASSERT_TRUE(f.is_open());
  bool escape_left = false;
  f.k.h.key(tk::Key::Escape);
  f.k.column([&](ui::Region& r) {
    f.box = ui::Select("Waveform").ui(r);
    Dropdown<int> d;
    d.item(0, DropdownItem::make("Sine"));
    EXPECT_FALSE(std::move(d).show(r.ui, f.box));
    escape_left = r.ui.input().key_pressed(tk::Key::Escape);
  });
  EXPECT_FALSE(f.is_open());
  EXPECT_TRUE(escape_left);
}

TEST(Dropdown, IndexedItemsCountOnlyItems) {
  tk::Id popup;
  std::optional<unsigned> picked;
  KitHarness k;
  ui::Response box;
  auto frame = [&] {
    k.column([&](ui::Region& r) {
      box = ui::Select("Mode").ui(r);
      Dropdown<unsigned> d;
      d.header("First").indexed_item("Zero").separator().indexed_item("One").header("Second").indexed_item("Two");
      picked = std::move(d).show(r.ui, box);
    });
  };
  frame();
  k.h.pointer_to(box.rect.center());
  k.h.press();
  frame();
  k.h.release();
  frame();
  for (int i = 0; i < 2; ++i) {
    k.h.key(tk::Key::Down);
    frame();
  }
  k.h.key(tk::Key::Enter);
  frame();
  EXPECT_EQ(picked, 2u);
}

TEST(Dropdown, GeometryFollowsTheRoomAroundTheButton) {
  const tk::Rect screen{{0, 0}, {1280, 720}};
  struct Case {
    const char* what;
    tk::Rect button;
    std::optional<float> max_height;
    std::size_t items;
    float list_height;
    std::size_t page;
  } cases[] = {
      {"plenty of room: the default cap", {{10, 10}, {110, 30}}, std::nullopt, 5, 280.0f, 13},
      {"the cap given", {{10, 10}, {110, 30}}, 400.0f, 5, 400.0f, 19},
      {"near the bottom the larger side counts", {{10, 600}, {110, 620}}, 1000.0f, 5, 582.0f, 28},
      {"the filter's 28 points come off the room", {{10, 600}, {110, 620}}, 1000.0f, 16, 554.0f, 26},
      {"never below 60", {{0, -5}, {100, 715}}, std::nullopt, 5, 60.0f, 2},
  };
  for (const Case& c : cases) {
    dd::Options o;
    o.max_height = c.max_height;
    const dd::Geometry g = dd::geometry(o, c.items, 50.0f, c.button, screen);
    EXPECT_FLOAT_EQ(g.list_height, c.list_height) << c.what;
    EXPECT_EQ(g.page, c.page) << c.what;
  }
  dd::Options o;
  EXPECT_FLOAT_EQ(dd::geometry(o, 0, 0.0f, {}, screen).width, 120.0f) << "min width";
  EXPECT_FLOAT_EQ(dd::geometry(o, 3, 200.0f, {}, screen).width, 208.0f) << "widest need + 8";
  o.min_width = 5.0f;
  EXPECT_FLOAT_EQ(dd::geometry(o, 0, 0.0f, {}, screen).width, 8.0f) << "an empty dropdown";
}

TEST(Dropdown, WidthNeedCountsPrefixAndTrailingAllowances) {
  KitHarness k;
  k.settled_column([&](ui::Region& r) {
    const float label = ui::measure_line(r.ui, "sans", 12.0f, "Brightness").extent.x;
    auto painter = [](ui::Region&) {};
    struct Case {
      DropdownItem item;
      float need;
    } cases[] = {
        {DropdownItem::make("Brightness"), label},
        {DropdownItem::make("Brightness").with_prefix(painter), label + 24.0f},
        {DropdownItem::make("Brightness").with_prefix(painter).with_prefix_width(44.0f), label + 48.0f},
        {DropdownItem::make("Brightness").with_trailing(painter), label + 24.0f},
        {DropdownItem::make("Brightness").with_prefix(painter).with_trailing(painter), label + 48.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(dd::item_need(r.ui, c.item), c.need);
  });
}

TEST(Dropdown, ALongLabelWidensThePopup) {
  const std::string label = "A label long enough to widen the popup past its minimum";
  DropFixture f(drop_items({"Short"}));
  f.entries.push_back({DropEntry::Item, label});
  f.open();
  const float need = ui::measure_line(f.k.h.ui(), "sans", 12.0f, label).extent.x;
  EXPECT_NEAR(f.popup_rect()->width(), need + 8.0f + 2 * dd::kMenuMargin, 0.01f);
}

TEST(Dropdown, ThePopupOfADropdownInAFloatingWindowIsAboveIt) {
  KitHarness k;
  ui::Response box;
  std::optional<int> picked;
  bool window_widget_pressed = false;
  const tk::Rect window{{100, 100}, {400, 400}};
  auto frame = [&] {
    k.h.step([&](tk::Ui& u) {
      tk::AreaScope area(u, tk::Id::of("floating"), window, tk::Layer::Base);
      tk::Lay lay = tk::Lay::column(window, 0.0f);
      ui::Region r{u, lay, true};
      box = ui::Select("Pick").ui(r);
      Dropdown<int> d;
      for (int i = 0; i < 5; ++i) d.item(i, DropdownItem::make("Choice " + std::to_string(i)));
      picked = std::move(d).show(u, box);
      // A widget of the window under the popup.
      window_widget_pressed |= u.interact(window, tk::Id::of("window_body"), tk::Sense::click()).pressed;
    });
  };
  frame();
  k.h.pointer_to(box.rect.center());
  k.h.press();
  frame();
  k.h.release();
  frame();
  frame();
  window_widget_pressed = false;
  const auto* row = k.h.drawn().find_text("Choice 3");
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(window.contains(row->position));
  k.h.pointer_to(row->position + tk::Vec2{2, 6});
  k.h.press();
  frame();
  k.h.release();
  frame();
  EXPECT_EQ(picked, 3);
  EXPECT_FALSE(window_widget_pressed) << "the window under the popup never saw the press";
}

// ---- the select box -------------------------------------------------------

struct SelectFixture {
  KitHarness k;
  ui::Response r;
  void frame(std::function<ui::Response(ui::Region&)> make, bool enabled = true) {
    k.settled_column([&](ui::Region& region) { r = make(region); }, enabled);
  }
};

TEST(Select, WidthBoundsAndTheCutLabel) {
  SelectFixture s;
  float caret = 0;
  s.frame([&](ui::Region& r) {
    caret = ui::caret_galley(r.ui).extent.x;
    return ui::Select("").ui(r);
  });
  EXPECT_FLOAT_EQ(s.r.rect.width(), 7 + 4 + caret + 7) << "an empty label";
  EXPECT_GT(caret, 0.0f);

  s.frame([&](ui::Region& r) { return ui::Select("Sine").min_width(240.0f).ui(r); });
  EXPECT_FLOAT_EQ(s.r.rect.width(), 240.0f);
  EXPECT_FLOAT_EQ(s.r.rect.height(), 20.0f);

  s.frame([&](ui::Region& r) { return ui::Select("Sine").max_width(100.0f).ui(r); });
  EXPECT_LT(s.r.rect.width(), 100.0f) << "max width caps, it does not fix";

  s.frame([&](ui::Region& r) {
    tk::Lay narrow = tk::Lay::column({{10, 10}, {130, 100}}, 0.0f);
    ui::Region inner = r.with(narrow);
    return ui::Select("Sine").min_width(240.0f).ui(inner);
  });
  EXPECT_FLOAT_EQ(s.r.rect.width(), 120.0f) << "the layout's width wins over the minimum";

  const std::string long_label = "An effect name far too long for a hundred and fifty points of box";
  s.frame([&](ui::Region& r) { return ui::Select(long_label).max_width(150.0f).ui(r); });
  EXPECT_LE(s.r.rect.width(), 150.0f);
  const tk::DrawRecorder::Text* cut = nullptr;
  for (const auto& t : s.k.h.drawn().texts())
    if (t.text.size() >= 3 && t.text.ends_with("\xE2\x80\xA6")) cut = &t;
  ASSERT_NE(cut, nullptr) << "the label ends with an ellipsis";
  EXPECT_EQ(cut->text.find('\n'), std::string::npos);
  EXPECT_LT(cut->position.x + ui::measure_line(s.k.h.ui(), "medium", 11.0f, cut->text).extent.x,
            s.r.rect.max.x);
}

TEST(Select, FitWidthIsTheWidestLabelUncut) {
  SelectFixture s;
  const std::string_view labels[] = {"Linear", "Ease In Out Cubic", "Step"};
  float fit = 0;
  s.frame([&](ui::Region& r) {
    fit = ui::Select::fit_width(r.ui, labels);
    return ui::Select(std::string(labels[1])).min_width(fit).ui(r);
  });
  EXPECT_FLOAT_EQ(s.r.rect.width(), fit);
  EXPECT_NE(s.k.h.drawn().find_text("Ease In Out Cubic"), nullptr) << "shown uncut";
  EXPECT_FLOAT_EQ(ui::Select::fit_width(s.k.h.ui(), {}), 0.0f);
}

TEST(Select, OpenLookAndNoHandWhenDisabled) {
  const auto palette = ui::theme::current();
  for (const bool enabled : {true, false}) {
    KitHarness k;
    ui::Response box;
    auto frame = [&] {
      k.column(
          [&](ui::Region& r) {
            box = ui::Select("Sine").ui(r);
            Dropdown<int> d;
            d.item(0, DropdownItem::make("Sine"));
            (void)std::move(d).show(r.ui, box);
          },
          enabled);
    };
    frame();
    k.h.pointer_to(box.rect.center());
    frame();
    EXPECT_EQ(k.h.ui().cursor(), enabled ? tk::CursorIcon::Hand : tk::CursorIcon::Default) << enabled;
    const auto* rest = k.fill_at(box.rect);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->color, enabled ? ui::roles::button_bg_hover(*palette) : ui::roles::button_bg(*palette));
    // Opened (a disabled box's popup can be open when the view opened it).
    tk::Popup::open(k.h.ui(), ui::dropdown::popup_id(box));
    frame();
    const auto* open = k.fill_at(box.rect);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->color, ui::roles::button_bg_active(*palette)) << enabled;
  }
}

}  // namespace

namespace {

// ---- rows -----------------------------------------------------------------

TEST(DropdownRow, BackgroundAndEmphasisRanges) {
  const auto palette = ui::theme::current();
  KitHarness k;
  const tk::Rect row{{20, 20}, {220, 40}};
  struct Case {
    const char* what;
    bool selected, active;
    std::optional<tk::Color32> fill;
  } fills[] = {
      {"neither", false, false, std::nullopt},
      {"active", false, true, ui::roles::surface_hover(*palette)},
      {"selected", true, false, ui::roles::surface_selected(*palette)},
      {"both: selected wins", true, true, ui::roles::surface_selected(*palette)},
  };
  for (const Case& c : fills) {
    k.column([&](ui::Region& r) { ui::row::paint_row_background(r.ui, row, c.selected, c.active); });
    const auto* f = k.fill_at(row);
    EXPECT_EQ(f ? std::optional(f->color) : std::nullopt, c.fill) << c.what;
  }
  struct Range {
    const char* what;
    std::optional<ui::MatchRange> match;
    std::vector<std::string> runs;
  } ranges[] = {
      {"a prefix", ui::MatchRange{0, 3}, {"Saw", "tooth"}},
      {"cut at the label's end", ui::MatchRange{4, 10}, {"Sawt", "ooth"}},
      {"empty range", ui::MatchRange{0, 0}, {"Sawtooth"}},
      {"no range", std::nullopt, {"Sawtooth"}},
  };
  for (const Range& c : ranges) {
    k.settled_column([&](ui::Region& r) {
      DropdownItem item = DropdownItem::make("Sawtooth");
      ui::row::paint_item_content(r.ui, row, item, ui::roles::text_primary(*palette), c.match);
    });
    std::vector<std::string> drawn;
    for (const auto& t : k.h.drawn().texts()) drawn.push_back(t.text);
    EXPECT_EQ(drawn, c.runs) << c.what;
    if (c.runs.size() == 2) {
      const bool prefix = c.match->start == 0;
      EXPECT_EQ(k.h.drawn().texts()[prefix ? 0 : 1].color, ui::roles::accent_muted(*palette)) << c.what;
    }
  }
}

TEST(DropdownRow, PrefixTakesWhatItUsedAndALongLabelIsCut) {
  KitHarness k;
  const tk::Rect row{{20, 20}, {140, 40}};
  k.settled_column([&](ui::Region& r) {
    DropdownItem item = DropdownItem::make("A label far too long for this narrow row")
                            .with_prefix([](ui::Region& p) { p.lay.allocate(tk::Vec2{12, 12}); })
                            .with_prefix_width(32.0f);
    ui::row::paint_item_content(r.ui, row, item, ui::roles::text_primary(*ui::theme::current()), std::nullopt);
    EXPECT_FALSE(item.prefix) << "the painter is consumed";
  });
  ASSERT_EQ(k.h.drawn().texts().size(), 1u);
  const auto& text = k.h.drawn().texts()[0];
  EXPECT_FLOAT_EQ(text.position.x, 20 + 4 + 12 + 4) << "the label starts after what the prefix used";
  EXPECT_TRUE(text.text.ends_with("\xE2\x80\xA6"));
}

TEST(DropdownRow, DisabledMenuRowShowsHelpButIgnoresClicks) {
  KitHarness k;
  tk::Response r;
  auto frame = [&](bool enabled) {
    k.column([&](ui::Region& region) {
      DropdownItem item = DropdownItem::make("Three bands").with_help("Bass, mid and treble drawn as layered waveforms");
      item.enabled = enabled;
      r = ui::row::menu_row(region, "Three bands", std::move(item));
    });
  };
  for (const bool enabled : {true, false}) {
    frame(enabled);
    k.h.pointer_to(r.rect.center());
    k.h.press();
    frame(enabled);
    k.h.release();
    frame(enabled);
    EXPECT_EQ(r.clicked_primary(), enabled);
    const auto* label = k.h.drawn().find_text("Three bands");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color, enabled ? ui::roles::text_primary(*ui::theme::current())
                                    : ui::roles::text_disabled(*ui::theme::current()));
    k.h.advance(0.6);
    frame(enabled);
    frame(enabled);
    EXPECT_NE(k.h.drawn().find_text("Bass, mid and treble drawn as layered waveforms"), nullptr) << enabled;
  }
}

TEST(Dropdown, TypeAheadEmphasisLastsWhileTheBufferLives) {
  DropFixture f(drop_items({"Square", "Saw", "Sine"}));
  f.open();
  f.type("ine");
  EXPECT_EQ(f.highlighted(), 2u);
  const auto* emphasis = f.text("ine");
  ASSERT_NE(emphasis, nullptr);
  EXPECT_EQ(emphasis->color, ui::roles::accent_muted(*ui::theme::current()));
  EXPECT_NE(f.text("S"), nullptr);
  f.k.h.advance(0.7);
  f.frame();
  EXPECT_EQ(f.text("ine"), nullptr) << "the buffer is gone and so is the emphasis";
  EXPECT_NE(f.text("Sine"), nullptr);
  EXPECT_EQ(f.highlighted(), 2u) << "the highlight stays";
}

TEST(Dropdown, EnterOnTheFocusedBoxOpensItAndThenPicks) {
  DropFixture f(drop_items({"Sine", "Square"}));
  f.frame();
  // A press on the box gives it keyboard focus; close the popup it opened.
  f.click_at(f.box.rect.center());
  f.click_at(f.box.rect.center());
  ASSERT_FALSE(f.is_open());
  ASSERT_EQ(f.k.h.ui().focused(), f.box.id);
  f.key(tk::Key::Enter);
  EXPECT_TRUE(f.is_open());
  f.frame();
  f.key(tk::Key::Down);
  f.key(tk::Key::Enter);
  EXPECT_EQ(f.picked, 1u);
  EXPECT_FALSE(f.is_open());
}

}  // namespace

namespace {

TEST(Dropdown, RightAlignmentAndTwoRowsWithOneLabel) {
  KitHarness k;
  ui::Response box;
  std::optional<int> picked;
  auto frame = [&] {
    k.column([&](ui::Region& r) {
      tk::Lay row = tk::Lay::row_rtl(r.lay.allocate(20.0f), 0.0f);
      ui::Region right = r.with(row);
      box = ui::Select("Import").ui(right);
      Dropdown<int> d;
      d.item(0, DropdownItem::make("Same")).item(1, DropdownItem::make("Same"));
      d.align(ui::PopupAlign::BelowRight).min_width(200.0f);
      picked = std::move(d).show(r.ui, box);
    });
  };
  frame();
  k.h.pointer_to(box.rect.center());
  k.h.press();
  frame();
  k.h.release();
  frame();
  frame();
  const tk::Rect popup = *k.h.ui().last_area_rect(ui::dropdown::popup_id(box));
  EXPECT_FLOAT_EQ(popup.max.x, box.rect.max.x) << "right edges aligned";
  EXPECT_FLOAT_EQ(popup.min.y, box.rect.max.y + 2.0f) << "below, 2 points apart";
  // The second "Same" is its own row.
  const tk::Vec2 second{popup.min.x + 20, popup.min.y + 4 + 20 + 10};
  k.h.pointer_to(second);
  k.h.press();
  frame();
  k.h.release();
  frame();
  EXPECT_EQ(picked, 1);
}

TEST(Dropdown, TheWheelScrollsTheListAndTheHighlightStays) {
  DropFixture f(drop_numbered(40));
  f.open();
  EXPECT_NE(f.text("Item 0"), nullptr);
  const float first = f.text("Item 0")->position.y;
  const tk::Rect popup = *f.popup_rect();
  f.k.h.pointer_to(popup.center());
  f.frame();
  const auto highlighted = f.highlighted();
  f.k.h.wheel({0, -1});
  f.frame();
  ASSERT_NE(f.text("Item 3"), nullptr);
  EXPECT_LT(f.text("Item 3")->position.y, first + 3 * 20.0f) << "scrolled up the content";
  // Scrolling moved the pointer over another row without moving the pointer.
  EXPECT_EQ(f.highlighted(), highlighted);
}

TEST(MenuBar, SubmenuOpensBesideItsEntryOnHover) {
  KitHarness k;
  tk::Response entry;
  std::vector<std::uint32_t> chosen;
  const std::uint32_t ids[] = {11, 42};
  auto frame = [&] {
    k.column([&](ui::Region& r) {
      entry = ui::menubar::submenu_button(r, "Output Preview", [&](ui::Region& body) {
        for (const std::uint32_t id : ids)
          if (ui::MenuItem(id == 11 ? "Left laser" : "Right laser").ui(body).clicked_primary()) chosen.push_back(id);
      });
    });
  };
  frame();
  EXPECT_EQ(k.h.drawn().find_text("Left laser"), nullptr);
  EXPECT_GE(entry.rect.width(), 212.0f);
  k.h.pointer_to(entry.rect.center());
  frame();
  frame();
  const auto* right = k.h.drawn().find_text("Right laser");
  ASSERT_NE(right, nullptr);
  EXPECT_GE(right->position.x, entry.rect.max.x) << "beside the entry";
  k.h.pointer_to(right->position + tk::Vec2{2, 4});
  k.h.press();
  frame();
  k.h.release();
  frame();
  EXPECT_EQ(chosen, (std::vector<std::uint32_t>{42}));
}

}  // namespace
