// The floating sidebar in the harness with fake board and preview bodies:
// where the stack and the pane go, the resize handle, the focus button and
// the preview's requests.
#include <gtest/gtest.h>

#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/floating_sidebar/render.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "clip_edit_fixtures.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace fs = quorvexia::app::ui::floating_sidebar;
namespace ui = quorvexia::app::ui;
namespace clip = quorvexia::engine::clip;
using namespace clip_edit_fixtures;

struct FakeBodies : fs::SidebarBodies {
  // With the frame's margins the stack's cursor ends at 8 + 200 + 4 = 212.
  float macros_height = 184.0f;
  std::optional<tk::Rect> layers_rect;
  std::optional<tk::Rect> preview_square;
  fs::PreviewReport next;
  fs::MacrosBoardReport macros_board(ui::Region& region) override {
    region.lay.allocate(macros_height);
    return {};
  }
  std::vector<clip::ClipEdit> layers_board(ui::Region& region) override {
    layers_rect = region.lay.region();
    return {};
  }
  fs::PreviewReport main_preview(tk::Ui&, tk::Rect rect) override {
    preview_square = rect;
    fs::PreviewReport r = next;
    r.rect = rect;
    return r;
  }
};

struct SidebarFixture {
  tk::UiHarness h{tk::UiHarness::Options{.display_size = {1400, 900}}};
  FakeBodies bodies;
  clip::Clip clip = clip_of({simple_layer(1, clip::InputMode::Shape)});
  fs::FpsMonitor fps;
  fs::FloatingSidebarParams params;
  fs::FloatingSidebarResult result;

  SidebarFixture() {
    EXPECT_TRUE(ui::add_kit_test_fonts(h.fonts()));
    params.clip = &clip;
    params.fps = &fps;
    params.area = tk::Rect{{0, 0}, {1400, 900}};
    params.layers_board_open = false;
  }
  void frame() {
    h.step([&](tk::Ui& u) { result = fs::render_floating_sidebar(u, params, bodies); });
  }
  bool drawn(std::string_view text) const {
    for (const auto& t : h.drawn().texts())
      if (t.text == text) return true;
    return false;
  }
};

TEST(FloatingSidebarView, DocksTheStackAndThePreviewAtTheRight) {
  SidebarFixture f;
  f.frame();
  ASSERT_TRUE(f.result.layers_board);
  EXPECT_EQ(*f.result.layers_board, (tk::Rect{{1032, 212}, {1392, 520}}));
  // The board's body sits inside its frame's margin.
  ASSERT_TRUE(f.bodies.layers_rect);
  EXPECT_EQ(*f.bodies.layers_rect, (tk::Rect{{1040, 220}, {1384, 512}}));
  ASSERT_TRUE(f.bodies.preview_square);
  EXPECT_EQ(*f.bodies.preview_square, (tk::Rect{{1032, 532}, {1392, 892}}));
  EXPECT_TRUE(f.drawn("-- FPS"));
  EXPECT_TRUE(f.drawn("-- points"));

  // A clip without layers shows nothing.
  f.clip = clip_of({});
  f.bodies = {};
  f.frame();
  EXPECT_FALSE(f.bodies.preview_square);
}

TEST(FloatingSidebarView, TheResizeHandleStoresTheDraggedSide) {
  SidebarFixture f;
  f.frame();
  f.h.pointer_to({1036, 536});
  f.frame();
  f.h.press();
  f.frame();
  f.h.pointer_to({1000, 560});
  f.frame();
  f.h.pointer_to({892, 592});
  f.frame();
  f.h.release();
  f.frame();
  f.h.step([](tk::Ui& u) { EXPECT_FLOAT_EQ(fs::preferred_preview_side(u), 400); });
}

TEST(FloatingSidebarView, TheFocusButtonShowsUnderThePointerAndAsksToToggle) {
  SidebarFixture f;
  f.frame();
  f.frame();
  for (const auto& stroke : f.h.drawn().strokes())
    EXPECT_NE(stroke.width, 2.0f) << "no preview outline while the pointer is away";
  // The focus button sits at (P.right - 64, P.top + 8).
  const tk::Vec2 button{1392 - 64 + 12, 532 + 8 + 12};
  f.h.pointer_to(button);
  f.frame();
  f.h.press();
  f.frame();
  f.h.release();
  f.frame();
  EXPECT_TRUE(f.result.toggle_focus);
  f.frame();
  EXPECT_FALSE(f.result.toggle_focus);
  // Focus not available: no button to click.
  f.params.focus_available = false;
  f.h.press();
  f.frame();
  f.h.release();
  f.frame();
  EXPECT_FALSE(f.result.toggle_focus);
}

TEST(FloatingSidebarView, ThePreviewsRequestsBecomeClipActionsInOrder) {
  SidebarFixture f;
  f.bodies.next.picked_layer = 1;
  f.bodies.next.visibility = std::pair<std::uint64_t, bool>{1, false};
  f.bodies.next.delete_layer = 1;  // the only layer: dropped
  f.frame();
  ASSERT_EQ(f.result.clip_actions.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ui::ClipAction::SelectLayer>(f.result.clip_actions[0].value));
  EXPECT_FALSE(std::get<ui::ClipAction::SetLayerVisibility>(f.result.clip_actions[1].value).visible);

  f.clip = clip_of({simple_layer(1, clip::InputMode::Shape), mask_layer(2, {})});
  f.bodies.next = {};
  f.bodies.next.delete_layer = 2;
  f.frame();
  ASSERT_EQ(f.result.clip_actions.size(), 1u);
  EXPECT_EQ(std::get<ui::ClipAction::DeleteLayer>(f.result.clip_actions[0].value).layer_id, 2u);
}

TEST(FloatingSidebarView, ShiftAndMoveEditsOfTheClipsLayers) {
  SidebarFixture f;
  f.clip = clip_of({simple_layer(1, clip::InputMode::Shape), simple_layer(2, clip::InputMode::Shape)});
  f.bodies.next.output_shift = std::pair<std::uint64_t, std::array<float, 2>>{2, {0.25f, -0.5f}};
  f.bodies.next.reorder = std::pair<std::size_t, std::size_t>{1, 0};
  f.frame();
  ASSERT_EQ(f.result.clip_actions.size(), 2u);
  const auto& move = std::get<ui::ClipAction::MoveLayer>(f.result.clip_actions[0].value);
  EXPECT_EQ(move.from, 1u);
  EXPECT_EQ(move.to, 0u);
  const auto& replaced = std::get<ui::ClipAction::ReplaceClip>(f.result.clip_actions[1].value).clip;
  EXPECT_EQ(replaced.layers[1].content.output_shift(), (std::array<float, 2>{0.25f, -0.5f}));
  EXPECT_EQ(f.clip.layers[1].content.output_shift(), (std::array<float, 2>{0.0f, 0.0f})) << "the clip itself stays";
  // A layer no longer in the clip: dropped without a commit.
  f.bodies.next = {};
  f.bodies.next.output_shift = std::pair<std::uint64_t, std::array<float, 2>>{9, {0.25f, -0.5f}};
  f.frame();
  EXPECT_TRUE(f.result.clip_actions.empty());
}

TEST(FloatingSidebarView, TheNewLayerDialogAddsTheChosenTypeOrClosesWithout) {
  SidebarFixture f;
  bool open = true;
  bool draw_mode = false;
  f.params.add_layer_picker_open = &open;
  f.params.draw_mode = &draw_mode;
  f.frame();
  f.frame();
  EXPECT_TRUE(f.drawn("New Layer"));
  const tk::DrawRecorder::Text* draw = nullptr;
  for (const auto& t : f.h.drawn().texts())
    if (t.text == "Draw") draw = &t;
  ASSERT_TRUE(draw);
  f.h.pointer_to(draw->position + tk::Vec2{2, 2});
  f.frame();
  f.h.press();
  f.frame();
  f.h.release();
  f.frame();
  EXPECT_FALSE(open);
  EXPECT_TRUE(draw_mode);
  ASSERT_EQ(f.result.clip_actions.size(), 1u);
  const auto& add = std::get<ui::ClipAction::AddLayer>(f.result.clip_actions[0].value);
  EXPECT_EQ(add.source, clip::InputMode::Draw);
  EXPECT_EQ(add.layer_type, clip::LayerType::Simple);
  f.frame();
  EXPECT_FALSE(f.drawn("New Layer"));

  // Escape closes it without a choice.
  open = true;
  draw_mode = false;
  f.frame();
  f.h.key(tk::Key::Escape);
  f.frame();
  EXPECT_FALSE(open);
  EXPECT_FALSE(draw_mode);
  EXPECT_TRUE(f.result.clip_actions.empty());
}

TEST(FloatingSidebarView, FocusedWithoutALayersColumnTheStackDisappears) {
  SidebarFixture f;
  const auto layout = fs::focus::arrange(f.params.area, fs::FocusCompanions{false, false, false, false}, false, false);
  f.params.focus_layout = &layout;
  f.params.preview_focused = true;
  f.frame();
  EXPECT_FALSE(f.bodies.layers_rect);
  EXPECT_FALSE(f.result.layers_board);
  // Once the spring has settled the preview fills the arrangement's square.
  for (int i = 0; i < 120; ++i) f.frame();
  ASSERT_TRUE(f.bodies.preview_square);
  EXPECT_NEAR(f.bodies.preview_square->min.x, layout.preview_corner.x, 0.5f);
  EXPECT_NEAR(f.bodies.preview_square->width(), layout.preview_side, 0.5f);
}

}  // namespace
