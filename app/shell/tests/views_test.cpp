// The frame's calls into the views that come with their own work: their
// order, what they return reaching the show, and the frame's own duties
// around them (Tab in the node-graph editor, the loop-fix notice's repaint,
// the output-group focus, the clip drag, files handed to the window, the
// preview worker's input).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/preview_worker.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "runtime/midi/mapping.hpp"
#include "runtime/osc/mapping.hpp"
#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

using runtime::ControlCommand;
using runtime::PipelineCommand;

// Records each call; each view that may answer with commands sends one
// tracked command whose token is its position in the frame's order.
class JournalViews final : public FrameViews {
 public:
  std::vector<std::string> calls;
  std::vector<std::pair<std::vector<std::filesystem::path>, std::string>> opened;
  std::vector<ControlLearnCommand> midi_changes;
  std::vector<ControlLearnCommand> osc_changes;
  bool close_palette = false;
  int beam_inputs = 0;

  void open_files(PreviewApp&, std::span<const std::filesystem::path> files, std::string_view origin) override {
    opened.emplace_back(std::vector<std::filesystem::path>(files.begin(), files.end()), std::string(origin));
  }
  void node_graph_tab(Ui&) override { calls.push_back("node_graph_tab"); }
  void keyboard_shortcuts(PreviewApp&, Ui&, const State&, Commands& out) override { answer("shortcuts", 1, out); }
  void automation_overlay(Ui&, const State&) override { calls.push_back("automation_overlay"); }
  void modals(PreviewApp&, Ui&, const State&, Commands& out) override { answer("modals", 2, out); }
  void palette_window(PreviewApp&, Ui&, const State&, bool& open) override {
    calls.push_back("palette");
    if (close_palette) open = false;
  }
  std::vector<ControlLearnCommand> midi_learn_window(PreviewApp&, Ui&, const State&) override {
    calls.push_back("midi_learn");
    return std::exchange(midi_changes, {});
  }
  std::vector<ControlLearnCommand> osc_learn_window(PreviewApp&, Ui&, const State&) override {
    calls.push_back("osc_learn");
    return std::exchange(osc_changes, {});
  }
  void loop_analysis(PreviewApp&, const State&) override { calls.push_back("loop_analysis"); }
  void record_window(PreviewApp&, Ui&, const State&, Commands& out) override { answer("record", 3, out); }
  void beam_view_input(const ui::PreviewOutput&) override {
    calls.push_back("beam_input");
    ++beam_inputs;
  }
  void video_texture(Ui&, const State&) override { calls.push_back("video"); }
  void beam_view_window(PreviewApp&, Ui&, const State&, Commands& out) override { answer("beam_window", 4, out); }

 private:
  void answer(const char* name, std::uint64_t token, Commands& out) {
    calls.push_back(name);
    out.push_back(PipelineCommand::tracked(PipelineCommand::control(ControlCommand{ControlCommand::Noop{}}), token));
  }
};

std::vector<std::uint64_t> tracked_tokens(const FakeShow& show) {
  std::vector<std::uint64_t> tokens;
  for (const auto& c : show.sent)
    if (const auto* t = std::get_if<PipelineCommand::Tracked>(&c.value)) tokens.push_back(t->token);
  return tokens;
}

struct ViewsFixture : ShellFixture {
  JournalViews* journal = nullptr;
  ViewsFixture() {
    auto v = std::make_unique<JournalViews>();
    journal = v.get();
    views = std::move(v);
  }
  std::size_t sent_before = 0;
  // Forgets what the launch and earlier frames sent and called.
  void forget() {
    show->sent.clear();
    journal->calls.clear();
  }
};

TEST(ShellViews, EveryViewIsCalledInTheFramesOrderAndItsCommandsGoOutInThatOrder) {
  ViewsFixture f;
  f.launch();
  f.app->ui_state.palette_open = true;
  f.app->ui_state.record_window_open = true;
  f.app->recording.stop_after_loop = true;
  f.app->control_learn->toggle_midi_learn();
  f.app->toggle_detached_panel(kBeamViewPanel);
  f.forget();
  f.frame();
  const std::vector<std::string> expected{"shortcuts",  "automation_overlay", "modals", "palette", "midi_learn",
                                          "loop_analysis", "record",         "video",  "beam_window"};
  EXPECT_EQ(f.journal->calls, expected);
  EXPECT_EQ(tracked_tokens(*f.show), (std::vector<std::uint64_t>{1, 2, 3, 4}));

  // Switched off, they are not asked; the ones every frame has still are.
  f.app->ui_state.palette_open = false;
  f.app->ui_state.record_window_open = false;
  f.app->recording.stop_after_loop = false;
  f.app->control_learn->toggle_osc_learn();  // MIDI learn goes off
  f.app->toggle_detached_panel(kBeamViewPanel);
  f.forget();
  f.frame();
  EXPECT_EQ(f.journal->calls,
            (std::vector<std::string>{"shortcuts", "automation_overlay", "modals", "osc_learn", "video"}));
}

TEST(ShellViews, ThePaletteWindowWritesItsOpenStateBack) {
  ViewsFixture f;
  f.launch();
  f.app->ui_state.palette_open = true;
  f.frame();
  EXPECT_TRUE(f.app->ui_state.palette_open);
  f.journal->close_palette = true;
  f.frame();
  EXPECT_FALSE(f.app->ui_state.palette_open);
  f.forget();
  f.frame();
  EXPECT_EQ(std::ranges::count(f.journal->calls, std::string("palette")), 0);
}

TEST(ShellViews, MappingListsTheLearnWindowsChangedGoToTheShowWhole) {
  runtime::MidiMapping midi;
  midi.channel = 3;
  runtime::OscMapping osc;
  osc.address = "/deck/*/level";
  struct Case {
    bool midi_learn;
    std::size_t midi_lists;
    std::size_t osc_lists;
  };
  for (const Case c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
    ViewsFixture f;
    f.launch();
    if (c.midi_learn) {
      f.app->control_learn->toggle_midi_learn();
    } else {
      f.app->control_learn->toggle_osc_learn();
    }
    // Each window's changes are only taken while its learn mode is on.
    f.journal->midi_changes = {runtime::MidiMappingPairs{{"Pads", midi}}};
    f.journal->osc_changes = {std::vector<runtime::OscMapping>{osc}};
    f.forget();
    f.frame();
    std::size_t midi_lists = 0, osc_lists = 0;
    for (const ControlCommand* command : f.show->controls()) {
      if (const auto* m = std::get_if<ControlCommand::SetMidiMappings>(&command->value)) {
        ++midi_lists;
        EXPECT_EQ(m->mappings->mappings, (runtime::MidiMappingPairs{{"Pads", midi}}));
      }
      if (const auto* o = std::get_if<ControlCommand::SetOscMappings>(&command->value)) {
        ++osc_lists;
        EXPECT_EQ(o->mappings->mappings, std::vector<runtime::OscMapping>{osc});
      }
    }
    EXPECT_EQ(midi_lists, c.midi_lists);
    EXPECT_EQ(osc_lists, c.osc_lists);
  }
}

TEST(ShellViews, TabInTheNodeGraphEditorMovesItsFocusUnlessATextFieldHasIt) {
  struct Case {
    const char* name;
    ActiveArea area;
    bool text_focus;
    toolkit::Modifiers modifiers;
    bool claimed;
  };
  const toolkit::Modifiers shift{toolkit::Modifiers::kShift};
  for (const Case c : {Case{"node graph", ActiveArea::NodeGraph, false, {}, true},
                       Case{"text field", ActiveArea::NodeGraph, true, {}, false},
                       Case{"workspace", ActiveArea::Workspace, false, {}, false},
                       Case{"shift", ActiveArea::NodeGraph, false, shift, false}}) {
    ViewsFixture f;
    f.launch();
    f.frame();
    active_area::set(f.harness.ui(), c.area);
    if (c.text_focus) f.harness.ui().request_focus(toolkit::Id::of("some_field"));
    f.forget();
    f.harness.key(toolkit::Key::Tab, c.modifiers);
    bool tab_left = false;
    f.harness.step([&](toolkit::Ui& ui) {
      f.app->update(ui);
      tab_left = ui.input().key_pressed(toolkit::Key::Tab);
    });
    EXPECT_EQ(std::ranges::count(f.journal->calls, std::string("node_graph_tab")), c.claimed ? 1 : 0) << c.name;
    EXPECT_EQ(tab_left, !c.claimed) << c.name;
    const bool* stored = f.harness.ui().memory().peek<bool>(toolkit::Id::of("node_graph_tab_claimed"));
    ASSERT_NE(stored, nullptr) << c.name;
    EXPECT_EQ(*stored, c.claimed) << c.name;
  }
}

TEST(ShellViews, TheLoopFixNoticeAsksForTheFrameThatEndsIt) {
  struct Case {
    int age_ms;
    int repaint_in_ms;
  };
  for (const Case c : {Case{0, 3000}, Case{1000, 2000}, Case{2999, 1}, Case{3000, 0}, Case{7000, 0}}) {
    ViewsFixture f;
    f.launch();
    f.frame();
    f.app->recording.loop_fix_notice =
        RecordingManager::LoopFixNotice{RecordingManager::LoopFixNotice::Kind::Snapped,
                                        f.clock_now - std::chrono::milliseconds(c.age_ms), 4};
    f.frame();
    auto& ui = f.harness.ui();
    const auto next = ui.repaint().next_frame_at();
    ASSERT_TRUE(next) << c.age_ms;
    EXPECT_EQ(*next - ui.now(), std::chrono::milliseconds(c.repaint_in_ms)) << c.age_ms;
  }
}

runtime::PipelineState focused_on(std::optional<std::uint32_t> group) {
  auto s = runtime::PipelineState::make_default();
  s.focused_output_group = group;
  return s;
}

std::size_t focus_clears(const FakeShow& show) {
  std::size_t n = 0;
  for (const auto& c : show.sent) {
    const auto* g = std::get_if<PipelineCommand::OutputGroup>(&c.value);
    if (!g) continue;
    const auto* set = std::get_if<runtime::OutputGroupCommand::SetFocusedOutputGroup>(&g->command.value);
    if (set && !set->group) ++n;
  }
  return n;
}

TEST(ShellViews, APressOutsideTheOutputGroupPanelClearsTheGroupsFocus) {
  const toolkit::Rect panel{{1000, 100}, {1200, 500}};
  struct Case {
    const char* name;
    std::optional<std::uint32_t> focus;
    bool panel_stored;
    std::optional<toolkit::Vec2> press;
    toolkit::PointerButton button;
    std::size_t clears;
  };
  using B = toolkit::PointerButton;
  for (const Case c : {Case{"outside", 2, true, toolkit::Vec2{100, 100}, B::Primary, 1},
                       Case{"inside", 2, true, toolkit::Vec2{1100, 300}, B::Primary, 0},
                       Case{"secondary outside", 2, true, toolkit::Vec2{100, 100}, B::Secondary, 1},
                       Case{"no panel", 2, false, toolkit::Vec2{1100, 300}, B::Primary, 1},
                       Case{"no press", 2, true, std::nullopt, B::Primary, 0},
                       Case{"no focus", std::nullopt, true, toolkit::Vec2{100, 100}, B::Primary, 0}}) {
    ViewsFixture f;
    f.launch();
    f.frame();
    if (c.panel_stored) f.harness.ui().memory().insert(toolkit::Id::of(kOutputGroupPanelRectKey), panel);
    f.show->publish(focused_on(c.focus));
    f.forget();
    if (c.press) {
      f.harness.pointer_to(*c.press);
      f.harness.press(c.button);
    }
    f.frame();
    EXPECT_EQ(focus_clears(*f.show), c.clears) << c.name;
  }
}

TEST(ShellViews, ReleasingThePrimaryButtonEmptiesAClipDrag) {
  struct Case {
    const char* name;
    bool release;
    toolkit::PointerButton button;
    bool emptied;
  };
  using B = toolkit::PointerButton;
  for (const Case c : {Case{"primary released", true, B::Primary, true},
                       Case{"still held", false, B::Primary, false},
                       Case{"secondary released", true, B::Secondary, false}}) {
    ViewsFixture f;
    f.launch();
    f.harness.pointer_to({300, 300});
    f.harness.press(c.button);
    f.frame();
    const auto key = toolkit::Id::of(kClipColumnsDragKey);
    f.harness.ui().memory().insert(key, ClipColumnsDrag{{11, 12}, 3});
    if (c.release) f.harness.release(c.button);
    f.frame();
    const auto* drag = f.harness.ui().memory().peek<ClipColumnsDrag>(key);
    ASSERT_NE(drag, nullptr) << c.name;
    EXPECT_EQ(drag->empty(), c.emptied) << c.name;
  }
}

TEST(ShellViews, FilesDroppedInOneFrameAreHandedOverTogetherOnce) {
  ViewsFixture f;
  f.launch();
  f.frame();
  // Two files in one drop, and a third dropped separately in the same frame.
  f.harness.push(toolkit::FilesDropped{{"/shows/a.qvx", "/media/b.png"}});
  f.harness.push(toolkit::FilesDropped{{"/media/c.wav"}});
  f.frame();
  ASSERT_EQ(f.journal->opened.size(), 1u);
  EXPECT_EQ(f.journal->opened[0].first,
            (std::vector<std::filesystem::path>{"/shows/a.qvx", "/media/b.png", "/media/c.wav"}));
  EXPECT_EQ(f.journal->opened[0].second, "window drop");
  f.frame();
  EXPECT_EQ(f.journal->opened.size(), 1u);
}

// Frames until the preview worker's newest output satisfies `pred`; each
// frame offers an input and takes the outputs without waiting.
template <class Pred>
bool frames_until(ShellFixture& f, Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    f.frame();
    const auto& latest = f.app->preview_worker->latest();
    if (latest && pred(*latest)) return true;
    std::this_thread::yield();
  }
  return false;
}

// One lit point: the built dot's radius is one over the side it was built for.
runtime::PipelineState with_group_dot(std::uint32_t group) {
  using engine::vectorizer::Point;
  auto s = runtime::PipelineState::make_default();
  const engine::vectorizer::PointFrame frame(
      std::make_shared<const std::vector<Point>>(std::vector<Point>{Point{1, 255, 255, 255, 0, 0, 0}}));
  s.group_frames = std::make_shared<const ui::GroupFrames>(ui::GroupFrames{{group, frame}});
  return s;
}

TEST(ShellViews, AnOpenOutputPreviewIsBuiltAtItsSquaresSizeAndTheBeamViewTakesTheOutput) {
  ViewsFixture f;
  f.launch();
  f.show->publish(with_group_dot(5));
  f.app->ui_state.output_previews.insert(5);
  ASSERT_TRUE(frames_until(f, [](const ui::PreviewOutput& out) { return out.window_previews.contains(5); }));
  const auto& built = f.app->preview_worker->latest()->window_previews.at(5);
  ASSERT_EQ(built.dots->size(), 1u);
  EXPECT_FLOAT_EQ(std::round(1.0f / (*built.dots)[0].radius[0]), PreviewApp::kOutputPreviewSide);
  EXPECT_FALSE(f.app->preview_worker->latest()->window_previews.contains(6));
  EXPECT_EQ(f.journal->beam_inputs, 0);  // the beam view is not visible

  f.app->toggle_detached_panel(kBeamViewPanel);
  f.frame();
  EXPECT_EQ(f.journal->beam_inputs, 1);
  // Closed, the window is no longer built.
  f.app->ui_state.output_previews.clear();
  EXPECT_TRUE(frames_until(f, [](const ui::PreviewOutput& out) { return out.window_previews.empty(); }));
}

}  // namespace
}  // namespace quorvexia::app::test
