// The active work area, the shortcuts' effective area, clipboard commands and
// the shortcut actions' debug texts.
#include <gtest/gtest.h>

#include "app/ui/active_area/active_area.hpp"
#include "app/ui/shortcuts/shortcuts.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace aa = quorvexia::app::ui::active_area;
using quorvexia::app::ui::ActiveArea;
using quorvexia::app::ui::ClipboardCommand;
using quorvexia::app::ui::ShortcutAction;
using quorvexia::app::ui::WorkspaceTab;
namespace clipboard = quorvexia::app::ui::clipboard;

TEST(ActiveArea, PressesInsideTheRectangleEdgesIncludedSetIt) {
  tk::UiHarness h;
  h.step([](tk::Ui& ui) { EXPECT_EQ(aa::get(ui), ActiveArea::ClipDeck); });
  const tk::Rect deck{{10, 20}, {110, 220}};
  struct Case {
    tk::Vec2 at;
    ActiveArea expected;
  };
  const Case cases[] = {
      {{10, 20}, ActiveArea::ClipDeck},      {{110, 220}, ActiveArea::ClipDeck}, {{60, 100}, ActiveArea::ClipDeck},
      {{9.9f, 100}, ActiveArea::Workspace},  {{60, 220.1f}, ActiveArea::Workspace},
  };
  for (const auto& c : cases) {
    h.step([](tk::Ui& ui) { aa::set(ui, ActiveArea::Workspace); });
    h.pointer_to(c.at);
    h.press();
    h.step([&](tk::Ui& ui) { aa::set_on_click_in(ui, deck, ActiveArea::ClipDeck); });
    h.release();
    h.step([&](tk::Ui& ui) { EXPECT_EQ(aa::get(ui), c.expected) << c.at.x << "," << c.at.y; });
  }
  // Without a press, or when the pointer left before the frame, nothing changes.
  h.pointer_to({60, 100});
  h.step([&](tk::Ui& ui) { aa::set_on_click_in(ui, deck, ActiveArea::ClipDeck); });
  h.step([](tk::Ui& ui) { EXPECT_EQ(aa::get(ui), ActiveArea::Workspace); });
  h.press();
  h.push(tk::PointerLeft{});
  h.step([&](tk::Ui& ui) { aa::set_on_click_in(ui, deck, ActiveArea::ClipDeck); });
  h.step([](tk::Ui& ui) { EXPECT_EQ(aa::get(ui), ActiveArea::Workspace); });
}

TEST(ActiveArea, ShortcutsActForTheTimelineAndGraphOnlyOnTheirTabs) {
  struct Case {
    ActiveArea stored;
    WorkspaceTab shown;
    ActiveArea effective;
  };
  const Case cases[] = {
      {ActiveArea::Timeline, WorkspaceTab::Timeline, ActiveArea::Timeline},
      {ActiveArea::Timeline, WorkspaceTab::Cues, ActiveArea::Workspace},
      {ActiveArea::NodeGraph, WorkspaceTab::ClipEditor, ActiveArea::NodeGraph},
      {ActiveArea::NodeGraph, WorkspaceTab::Library, ActiveArea::Workspace},
      {ActiveArea::ClipDeck, WorkspaceTab::Timeline, ActiveArea::ClipDeck},
      {ActiveArea::Workspace, WorkspaceTab::ClipEditor, ActiveArea::Workspace},
  };
  for (const auto& c : cases) EXPECT_EQ(aa::effective(c.stored, c.shown), c.effective);
}

tk::InputEvent clip_event(tk::ClipboardKind kind, std::string text = {}) {
  return tk::ClipboardEvent{kind, std::move(text)};
}

TEST(ClipboardCommand, TakesEveryEventOfItsKindAndKeepsTheOthersInOrder) {
  tk::UiHarness h;
  h.push(tk::KeyEvent{tk::Key::A, true, false, {}});
  h.push(clip_event(tk::ClipboardKind::Copy));
  h.push(clip_event(tk::ClipboardKind::Paste, "text"));
  h.push(tk::KeyEvent{tk::Key::B, true, false, {}});
  h.push(clip_event(tk::ClipboardKind::Copy));
  h.push(clip_event(tk::ClipboardKind::Cut));
  h.step([](tk::Ui& ui) {
    EXPECT_TRUE(clipboard::consume(ClipboardCommand::Copy, ui));
    EXPECT_FALSE(clipboard::consume(ClipboardCommand::Copy, ui));
    EXPECT_TRUE(clipboard::consume(ClipboardCommand::Paste, ui));
    const auto events = ui.input().events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(std::get<tk::KeyEvent>(events[0]).key, tk::Key::A);
    EXPECT_EQ(std::get<tk::KeyEvent>(events[1]).key, tk::Key::B);
    EXPECT_EQ(std::get<tk::ClipboardEvent>(events[2]).kind, tk::ClipboardKind::Cut);
  });
  h.push(tk::KeyEvent{tk::Key::A, true, false, {}});
  h.step([](tk::Ui& ui) {
    EXPECT_FALSE(clipboard::consume(ClipboardCommand::Cut, ui));
    EXPECT_EQ(ui.input().events().size(), 1u);
  });
}

TEST(ShortcutAction, DebugTexts) {
  const std::pair<ShortcutAction, std::string> cases[] = {
      {{ShortcutAction::Escape{}}, "Escape"},
      {{ShortcutAction::FocusOutputGroupIndex{2}}, "FocusOutputGroupIndex(2)"},
      {{ShortcutAction::PasteClip{true}}, "PasteClip { with_keyframes: true }"},
      {{ShortcutAction::PasteClip{false}}, "PasteClip { with_keyframes: false }"},
      {{ShortcutAction::ForwardRedoToTextField{}}, "ForwardRedoToTextField"},
      {{ShortcutAction::Menu{"save"}}, "Menu(\"save\")"},
  };
  for (const auto& [a, text] : cases) EXPECT_EQ(debug_text(a), text);
  EXPECT_EQ(std::variant_size_v<decltype(ShortcutAction::value)>, 16u);
}

}  // namespace
