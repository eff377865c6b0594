// Around the sidebar's boards: the parameter drop onto macro slots, the
// highlight claim, the layers board's updates and the deck's clip drop.
#include <gtest/gtest.h>

#include "app/ui/board/board_auto_expand.hpp"
#include "app/ui/board/services.hpp"
#include "app/ui/floating_sidebar/surroundings.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "clip_edit_fixtures.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace fs = quorvexia::app::ui::floating_sidebar;
namespace ui = quorvexia::app::ui;
namespace clip = quorvexia::engine::clip;
using namespace clip_edit_fixtures;

fs::MacrosBoardReport slots() {
  fs::MacrosBoardReport r;
  for (std::size_t i = 0; i < fs::kMacroSlots; ++i)
    r.slot_rects[i] = tk::Rect::from_size({10.0f + 60.0f * static_cast<float>(i), 10}, {50, 50});
  return r;
}

struct DropFixture {
  tk::UiHarness h;
  clip::Clip working = clip_of({graph_layer(1)});
  fs::MacrosSurroundings hooks;
  std::vector<std::uint64_t> linked;

  DropFixture() {
    hooks.link_for_drag = [this](std::uint64_t parameter) -> std::optional<clip::MacroEdit> {
      linked.push_back(parameter);
      return clip::MacroEdit{clip::MacroEdit::Assign{clip::MacroTarget::node_input(0, "cycles"), 1}};
    };
  }
  fs::MacrosOutcome frame(const fs::MacrosBoardReport& report) {
    fs::MacrosOutcome out;
    h.step([&](tk::Ui& u) { out = fs::macros_surroundings(u, report, hooks, working); });
    return out;
  }
  void start_drag(std::uint64_t parameter) {
    h.step([&](tk::Ui& u) { u.memory().insert(ui::ParamDrag::kId, ui::ParamDrag{parameter}); });
  }
};

TEST(SidebarSurroundings, AReleaseOverASlotLinksTheParameterAndEveryReleaseEndsTheDrag) {
  DropFixture f;
  const auto report = slots();
  // Outside every slot: no edit, but the drop position is kept and the drag ends.
  f.start_drag(42);
  f.h.pointer_to({500, 300});
  f.h.press();
  f.frame(report);
  f.h.release();
  auto out = f.frame(report);
  EXPECT_TRUE(out.applied.empty());
  EXPECT_TRUE(f.linked.empty());
  f.h.step([](tk::Ui& u) {
    EXPECT_FALSE(ui::get_param_drag(u));
    EXPECT_EQ(ui::AutoExpandState::get(u).drop_pos, (std::optional<tk::Vec2>{tk::Vec2{500, 300}}));
  });
  // Over slot 2: the link's edit applies to the working copy.
  f.start_drag(43);
  f.h.pointer_to({150, 30});
  f.h.press();
  out = f.frame(report);
  EXPECT_FALSE(out.highlight_slot) << "no highlight claim while a parameter is dragged";
  f.h.release();
  out = f.frame(report);
  ASSERT_EQ(out.applied.size(), 1u);
  EXPECT_EQ(std::get<clip::ClipEdit::Macro>(out.applied[0].edit).link_index, 2u);
  EXPECT_EQ(f.linked, (std::vector<std::uint64_t>{43}));
  EXPECT_EQ(f.working.macros.links[2].params.size(), 1u);
}

TEST(SidebarSurroundings, TheHoveredOrALinkedSlotUnderThePointerClaimsTheHighlight) {
  DropFixture f;
  auto report = slots();
  f.h.pointer_to({150, 30});
  EXPECT_FALSE(f.frame(report).highlight_slot) << "slot 2 has no link";
  ASSERT_TRUE(clip::apply_clip_edit(
      f.working, clip::ClipEdit::Macro{2, clip::MacroEdit{clip::MacroEdit::Assign{
                                              clip::MacroTarget::node_input(0, "cycles"), 1}}}));
  EXPECT_EQ(f.frame(report).highlight_slot, std::optional<std::size_t>(2));
  report.hovered_slot = 4;
  EXPECT_EQ(f.frame(report).highlight_slot, std::optional<std::size_t>(4));
}

TEST(SidebarSurroundings, LayersBoardUpdatesAndDeckDrops) {
  tk::UiHarness h;
  const clip::Clip edited = clip_of({simple_layer(1, clip::InputMode::Shape)});
  const tk::Rect board{{100, 100}, {460, 400}};
  std::vector<ui::ClipAction> actions;
  bool ended = false;
  const auto frame = [&](std::vector<clip::ClipEdit> edits, std::optional<std::uint64_t> drag) {
    h.step([&](tk::Ui& u) { ended = fs::layers_surroundings(u, board, edited, edits, drag, actions); });
  };
  frame({}, std::nullopt);
  EXPECT_TRUE(actions.empty()) << "no edits, no update";
  frame({clip::ClipEdit::Layer{1, clip::LayerEdit{clip::LayerEdit::SetName{"Renamed"}}}}, std::nullopt);
  ASSERT_EQ(actions.size(), 1u);
  const auto& update = std::get<ui::ClipAction::RecordedUpdate>(actions[0].value);
  EXPECT_EQ(update.clip.layers[0].name, "Renamed");
  EXPECT_EQ(update.edits.size(), 1u);
  actions.clear();

  // A drag of the edited clip itself: no outline, no drop.
  h.pointer_to({200, 200});
  h.press();
  frame({}, std::nullopt);
  h.release();
  frame({}, edited.id);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(h.drawn().strokes().empty());
  EXPECT_TRUE(actions.empty());
  // Another clip released over the board drops onto it and ends the drag.
  h.press();
  frame({}, std::nullopt);
  h.release();
  frame({}, 77);
  EXPECT_TRUE(ended);
  ASSERT_EQ(actions.size(), 1u);
  const auto& drop = std::get<ui::ClipAction::DropClip>(actions[0].value);
  EXPECT_EQ(drop.edited_clip_id, edited.id);
  EXPECT_EQ(drop.dragged_clip_id, 77u);
  EXPECT_FALSE(h.drawn().strokes().empty());
}

}  // namespace
