// The clip-editor layout: column arithmetic, which panels fill the area,
// the layer-type picker and the drag-driven auto-scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/board/services.hpp"
#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/main_layout/main_layout.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace ml = quorvexia::app::ui::main_layout;
namespace ui = quorvexia::app::ui;
using quorvexia::app::ui::floating_sidebar::FocusColumn;
using quorvexia::app::ui::floating_sidebar::FocusCompanion;
using quorvexia::engine::clip::InputMode;
using quorvexia::engine::clip::LayerType;

TEST(ClipEditorLayout, TwoColumnsShareTheWidthLeftOfTheSidebar) {
  struct Case {
    float width, w, p;
  };
  const Case cases[] = {{1000, 312, 0}, {1400, 416, 96}, {900, 262, 0}, {376, 0, 0}, {200, 0, 0}, {1076, 350, 0}};
  for (const auto& c : cases) {
    const auto cols = ml::two_columns(tk::Rect{{50, 10}, {50 + c.width, 500}});
    EXPECT_FLOAT_EQ(cols.width, c.w) << c.width;
    EXPECT_FLOAT_EQ(cols.offset, c.p) << c.width;
    EXPECT_FLOAT_EQ(cols.clip_options.min.x, 50 + c.p);
    EXPECT_FLOAT_EQ(cols.clip_options.max.x, cols.modulators.min.x);
    EXPECT_FLOAT_EQ(cols.modulators.max.x, 50 + c.p + 2 * c.w);
    EXPECT_FLOAT_EQ(cols.modulators.min.y, 10);
    EXPECT_FLOAT_EQ(cols.modulators.max.y, 500);
  }
}

TEST(ClipEditorLayout, PickerGeometryAndChoices) {
  const float rows[] = {60, 60, 76, 60, 60};
  EXPECT_FLOAT_EQ(ml::picker_height(rows), 72 + 316 + 32 + 24);
  EXPECT_FLOAT_EQ(ml::picker_height({}), 96);
  const tk::Rect panel = ml::picker_panel(tk::Rect{{100, 0}, {1100, 600}}, 400);
  EXPECT_EQ(panel, (tk::Rect{{392, 100}, {808, 500}}));
  // An area too small starts the panel at its corner.
  EXPECT_EQ(ml::picker_panel(tk::Rect{{10, 20}, {300, 100}}, 400).min, (tk::Vec2{10, 20}));
  const auto choices = ml::layer_type_choices();
  ASSERT_EQ(choices.size(), 9u);
  EXPECT_EQ(choices[1].title, "Draw");
  EXPECT_EQ(choices[1].source, InputMode::Draw);
  EXPECT_EQ(choices[6].source, InputMode::LaserReceiver);
  EXPECT_EQ(choices[8].title, "Mask");
  EXPECT_EQ(choices[8].layer_type, LayerType::Mask);
  EXPECT_EQ(static_cast<int>(choices[8].source), 0);
  EXPECT_EQ(choices[7].layer_type, LayerType::NodeGraph);
}

TEST(ClipEditorLayout, DragScrollSpeedNearTheColumnEdges) {
  struct Case {
    float y, speed;
  };
  // Column from 100 to 500.
  const Case cases[] = {{110, -300}, {100, -400}, {140, 0}, {99, 0}, {490, 300}, {500, 400}, {460, 0}, {501, 0}, {300, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ml::drag_scroll_speed(c.y, 100, 500), c.speed) << c.y;
  EXPECT_FLOAT_EQ(ml::clamp_scroll(0, -5, 1000, 400), 0);
  EXPECT_FLOAT_EQ(ml::clamp_scroll(590, 20, 1000, 400), 600);
  EXPECT_FLOAT_EQ(ml::clamp_scroll(10, 20, 300, 400), 0);
}

TEST(ClipEditorLayout, DragScrollMovesOnlyDuringAModulatorDrag) {
  tk::UiHarness h;
  ml::ColumnScroll scroll{200, 1000, tk::Rect{{0, 100}, {300, 500}}};
  h.pointer_to({150, 110});
  h.step([&](tk::Ui& ui) { EXPECT_FALSE(ml::apply_modulation_drag_scroll(ui, scroll, 0)); });
  EXPECT_FLOAT_EQ(scroll.offset, 200);
  h.step([&](tk::Ui& ui) {
    ui.memory().insert(ui::ModulationDragState::kId, ui::ModulationDragState{std::nullopt, true});
  });
  h.step([&](tk::Ui& ui) { EXPECT_TRUE(ml::apply_modulation_drag_scroll(ui, scroll, 0)); });
  EXPECT_NEAR(scroll.offset, 200 - 300.0f / 60.0f, 1e-3);
  // The wheel still scrolls the column during the drag.
  h.pointer_to({150, 300});
  h.step([&](tk::Ui& ui) { ml::apply_modulation_drag_scroll(ui, scroll, 15); });
  EXPECT_NEAR(scroll.offset, 200 - 5 - 15, 1e-3);
}

struct FakePanels : ui::ClipEditorPanels {
  std::vector<std::pair<std::string, tk::Rect>> calls;
  int clip_options_calls = 0;
  int pickers = 0;
  // The region each body was given: the column inside the panel margins.
  std::vector<ui::ClipAction> clip_options(ui::Region& region) override {
    calls.emplace_back("clip_options", region.lay.region());
    std::vector<ui::ClipAction> a;
    a.emplace_back(ui::ClipAction::SelectLayer{1, static_cast<std::uint64_t>(++clip_options_calls)});
    return a;
  }
  void open_modulator_picker(tk::Ui&) override { ++pickers; }
  ui::ModulatorsPanelOutput modulators(ui::Region& region) override {
    calls.emplace_back("modulators", region.lay.region());
    ui::ModulatorsPanelOutput out;
    out.apply = true;
    return out;
  }
};

TEST(ClipEditorLayout, ASelectedClipFillsTheColumnsAndTheLastClipOptionsColumnWins) {
  tk::UiHarness h;
  const tk::Rect area{{0, 0}, {1400, 800}};
  FakePanels panels;
  ui::ClipEditorInputs inputs;
  inputs.selected_clip = 7;
  ui::CentralPanelOutput out;
  h.step([&](tk::Ui& u) { out = ui::show_clip_editor_columns(u, area, inputs, panels); });
  ASSERT_EQ(panels.calls.size(), 2u);
  // Columns 96-512 and 512-928; the bodies start inside the 16 and 8 point margins.
  EXPECT_EQ(panels.calls[0].first, "clip_options");
  EXPECT_EQ(panels.calls[0].second.min, (tk::Vec2{112, 8}));
  EXPECT_LE(panels.calls[0].second.max.x, 496);
  EXPECT_EQ(panels.calls[1].first, "modulators");
  EXPECT_EQ(panels.calls[1].second.min, (tk::Vec2{528, 8}));
  EXPECT_LE(panels.calls[1].second.max.x, 912);
  EXPECT_EQ(out.modulators_rect, (tk::Rect{{512, 0}, {928, 800}}));
  EXPECT_TRUE(out.modulators.apply);

  const FocusColumn columns[] = {{FocusCompanion::ClipOptions, {{8, 8}, {368, 792}}},
                                 {FocusCompanion::ClipOptions, {{368, 8}, {728, 792}}},
                                 {FocusCompanion::Layers, {{740, 8}, {1100, 792}}}};
  panels = {};
  inputs.columns = columns;
  h.step([&](tk::Ui& u) { out = ui::show_clip_editor_columns(u, area, inputs, panels); });
  ASSERT_EQ(out.clip_actions.size(), 1u);
  EXPECT_EQ(std::get<ui::ClipAction::SelectLayer>(out.clip_actions[0].value).layer_id, 2u);
  EXPECT_FALSE(out.modulators_rect);
  EXPECT_FALSE(out.modulators.apply);

  // A node-graph layer gives the whole area to the clip options.
  panels = {};
  inputs.columns.reset();
  inputs.node_graph_layer = true;
  h.step([&](tk::Ui& u) { out = ui::show_clip_editor_columns(u, area, inputs, panels); });
  ASSERT_EQ(panels.calls.size(), 1u);
  EXPECT_EQ(panels.calls[0].second.min, (tk::Vec2{16, 8}));
  EXPECT_GT(panels.calls[0].second.max.x, 1300);
  EXPECT_FALSE(out.modulators_rect);
}

TEST(ClipEditorLayout, TheScrollToBottomFlagShowsTheModulatorsColumnsEndOnce) {
  // A modulators panel far taller than the column.
  struct TallModulators : FakePanels {
    float top = 0.0f;
    ui::ModulatorsPanelOutput modulators(ui::Region& region) override {
      top = region.lay.remaining().min.y;
      region.lay.allocate(3000.0f);
      return {};
    }
  };
  tk::UiHarness h;
  const tk::Rect area{{0, 0}, {1400, 800}};
  TallModulators panels;
  ui::ClipEditorInputs inputs;
  inputs.selected_clip = 7;
  const tk::Id flag = tk::Id::of(ml::kScrollModulatorsToBottomKey);
  const auto frame = [&] { h.step([&](tk::Ui& u) { ui::show_clip_editor_columns(u, area, inputs, panels); }); };
  frame();
  frame();
  const float unscrolled = panels.top;
  frame();
  EXPECT_EQ(panels.top, unscrolled) << "no scroll without the flag";

  h.step([&](tk::Ui& u) {
    u.memory().insert(flag, true);
    ui::show_clip_editor_columns(u, area, inputs, panels);
    EXPECT_FALSE(u.memory().get<bool>(flag)) << "taken by the column";
  });
  frame();
  // The panel's end (plus the 8 point margin) lines up with the column's bottom.
  EXPECT_NEAR(panels.top + 3000.0f + 8.0f, area.max.y, 1.0f);
  const float scrolled = panels.top;
  frame();
  frame();
  EXPECT_EQ(panels.top, scrolled) << "stays where it went, no further scroll";
}

TEST(ClipEditorLayout, AModulatorDragNearAColumnsEdgeScrollsTheColumn) {
  struct TallModulators : FakePanels {
    float top = 0.0f;
    ui::ModulatorsPanelOutput modulators(ui::Region& region) override {
      top = region.lay.remaining().min.y;
      region.lay.allocate(3000.0f);
      return {};
    }
  };
  tk::UiHarness h;
  const tk::Rect area{{0, 0}, {1400, 800}};
  TallModulators panels;
  ui::ClipEditorInputs inputs;
  inputs.selected_clip = 7;
  const auto frame = [&] { h.step([&](tk::Ui& u) { ui::show_clip_editor_columns(u, area, inputs, panels); }); };
  // The pointer 5 points above the modulators column's bottom.
  h.pointer_to({700, 795});
  frame();
  frame();
  const float resting = panels.top;
  frame();
  EXPECT_EQ(panels.top, resting) << "no drag, no scroll";

  h.step([&](tk::Ui& u) { u.memory().insert(ui::ModulationDragState::kId, ui::ModulationDragState{std::nullopt, true}); });
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_LT(panels.top, resting) << "the column moves up to show more below";
  const float scrolled = panels.top;

  // Toward the top edge it scrolls back.
  h.pointer_to({700, 5});
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_GT(panels.top, scrolled);
  const float back = panels.top;

  h.step([&](tk::Ui& u) { u.memory().remove<ui::ModulationDragState>(ui::ModulationDragState::kId); });
  frame();
  const float after = panels.top;
  frame();
  frame();
  EXPECT_EQ(panels.top, after) << "the drag ended: the column rests";
  EXPECT_GE(after, back);
}

TEST(ClipEditorLayout, TheColumnsShowTheirHeadingsAndTheAddButtonOpensTheModulatorPicker) {
  tk::UiHarness h;
  ASSERT_TRUE(ui::add_kit_test_fonts(h.fonts()));
  const tk::Rect area{{0, 0}, {1400, 800}};
  FakePanels panels;
  ui::ClipEditorInputs inputs;
  inputs.selected_clip = 7;
  const auto frame = [&] { h.step([&](tk::Ui& u) { ui::show_clip_editor_columns(u, area, inputs, panels); }); };
  frame();
  frame();
  bool layer = false, modulators = false;
  for (const auto& t : h.drawn().texts()) {
    layer = layer || t.text == "Layer";
    modulators = modulators || t.text == "Modulators";
  }
  EXPECT_TRUE(layer);
  EXPECT_TRUE(modulators);
  // The add button sits at the right end of the modulators column's header row.
  h.pointer_to({912 - 12, 8 + 12});
  frame();
  h.press();
  frame();
  h.release();
  frame();
  EXPECT_EQ(panels.pickers, 1);
}

TEST(ClipEditorLayout, ThePickerOfAnEmptyCellCreatesTheClickedLayerType) {
  tk::UiHarness h;
  ASSERT_TRUE(ui::add_kit_test_fonts(h.fonts()));
  const tk::Rect area{{0, 0}, {1280, 720}};
  FakePanels panels;
  ui::ClipEditorInputs inputs;
  inputs.empty_cell = std::pair<std::uint64_t, std::uint64_t>{3, 5};
  ui::CentralPanelOutput out;
  const auto frame = [&] { h.step([&](tk::Ui& u) { out = ui::show_clip_editor_columns(u, area, inputs, panels); }); };
  frame();
  frame();
  EXPECT_TRUE(out.clip_actions.empty());
  EXPECT_TRUE(panels.calls.empty());
  const tk::DrawRecorder::Text* mask = nullptr;
  bool header = false;
  for (const auto& t : h.drawn().texts()) {
    if (t.text == "Mask") mask = &t;
    header = header || t.text == ml::kPickerHeader;
  }
  EXPECT_TRUE(header);
  ASSERT_TRUE(mask);
  h.pointer_to(mask->position + tk::Vec2{2, 2});
  h.press();
  frame();
  h.release();
  frame();
  ASSERT_EQ(out.clip_actions.size(), 1u);
  const auto& create = std::get<ui::ClipAction::CreateInCell>(out.clip_actions[0].value);
  EXPECT_EQ(create.column, 3u);
  EXPECT_EQ(create.row, 5u);
  EXPECT_EQ(create.layer_type, LayerType::Mask);
  EXPECT_EQ(create.source, InputMode::Shape);
}

}  // namespace
