// The per-frame update: the automatic close, the slow-frame warning, the
// close decisions and the toasts made from the show's reports.

#include <gtest/gtest.h>

#include "log_capture.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

runtime::PipelineState state_with(const std::function<void(runtime::PipelineState&)>& change) {
  auto s = runtime::PipelineState::make_default();
  change(s);
  return s;
}

runtime::PipelineState armed(bool unsaved) {
  return state_with([&](runtime::PipelineState& s) {
    s.dac_arming = std::make_shared<const std::vector<runtime::dac::DacArmingState>>(
        std::vector<runtime::dac::DacArmingState>{{"dac-1", std::nullopt, true, std::nullopt}});
    if (unsaved) s.project.project_revision = s.project.saved_revision + 1;
  });
}

runtime::PipelineState unsaved() {
  return state_with([](runtime::PipelineState& s) { s.project.project_revision = s.project.saved_revision + 1; });
}

TEST(ShellFrame, APassedCloseDeadlineEndsTheFrameBeforeAnyLayout) {
  ShellFixture f;
  LaunchArgs args;
  args.timeout = 5;
  f.launch(std::move(args));
  f.frame();
  EXPECT_FALSE(f.frame().close);
  EXPECT_FALSE(f.app->panel_regions.empty());
  f.app->panel_regions.clear();
  f.advance(std::chrono::seconds(5));
  const int polls = f.show->polls;
  EXPECT_TRUE(f.frame().close);
  EXPECT_TRUE(f.app->panel_regions.empty());
  EXPECT_EQ(f.show->polls, polls);  // not even the snapshot was taken
}

TEST(ShellFrame, AFiveSecondTimeoutClosesOnTimeAndAsksForThatFrame) {
  struct Case {
    int elapsed_ms;
    bool closes;
    int repaint_in_ms;  // when it does not close
  };
  for (const Case c : {Case{0, false, 5000}, Case{2500, false, 2500}, Case{4999, false, 1}, Case{5000, true, 0},
                       Case{60000, true, 0}}) {
    ShellFixture f;
    LaunchArgs args;
    args.timeout = 5;
    f.launch(std::move(args));
    f.advance(std::chrono::milliseconds(c.elapsed_ms));
    EXPECT_EQ(f.frame().close, c.closes) << c.elapsed_ms;
    if (c.closes) continue;
    auto& ui = f.harness.ui();
    const auto next = ui.repaint().next_frame_at();
    ASSERT_TRUE(next) << c.elapsed_ms;
    EXPECT_EQ(*next - ui.now(), std::chrono::milliseconds(c.repaint_in_ms)) << c.elapsed_ms;
  }
}

TEST(ShellFrame, AFrameOf21MsLogsItsDurationsAndOneOf20MsDoesNot) {
  struct Case {
    int micros;
    bool logged;
  };
  for (const Case c : {Case{21000, true}, Case{20000, false}, Case{20999, false}, Case{35500, true}}) {
    ShellFixture f;
    f.launch();
    f.frame();
    engine::test::LogCapture log;
    f.poll_cost = std::chrono::microseconds(c.micros);
    f.frame();
    const auto expected = fmt::format("[UI PERF] update() total {:.1f}ms (render_panels: 0.0ms)", c.micros / 1000.0);
    EXPECT_EQ(log.contains(engine::log::Level::Warn, expected), c.logged) << c.micros;
    EXPECT_DOUBLE_EQ(f.app->last_frame_us[0], c.micros);
  }
}

TEST(ShellFrame, UnsavedEditsCancelTheCloseAndAskThenCloseWithoutANewRequest) {
  ShellFixture f;
  f.launch();
  f.show->publish(unsaved());
  auto commands = f.close_request();
  EXPECT_TRUE(commands.cancel_close);
  EXPECT_FALSE(commands.close);
  EXPECT_TRUE(f.app->project_manager.prompt_open);
  EXPECT_EQ(f.app->project_manager.pending, PendingProjectStep::Quit);
  EXPECT_FALSE(f.app->armed_quit_prompt);

  f.app->project_manager.close_without_saving();
  EXPECT_TRUE(f.frame().close);
}

TEST(ShellFrame, ArmedLasersAskBeforeQuittingAndCancelAsksAgainLater) {
  ShellFixture f;
  f.launch();
  f.show->publish(armed(false));
  auto commands = f.close_request();
  EXPECT_TRUE(commands.cancel_close);
  EXPECT_TRUE(f.app->armed_quit_prompt);
  EXPECT_FALSE(f.app->project_manager.prompt_open);

  f.app->answer_armed_quit(false);  // Cancel
  EXPECT_FALSE(f.frame().close);
  EXPECT_FALSE(f.app->armed_quit_prompt);
  commands = f.close_request();
  EXPECT_TRUE(commands.cancel_close);
  EXPECT_TRUE(f.app->armed_quit_prompt);

  f.app->answer_armed_quit(true);  // Quit
  EXPECT_TRUE(f.frame().close);
}

TEST(ShellFrame, UnsavedAndArmedAskAboutTheEditsFirstThenAboutTheLasers) {
  ShellFixture f;
  f.launch();
  f.show->publish(armed(true));
  EXPECT_TRUE(f.close_request().cancel_close);
  EXPECT_TRUE(f.app->project_manager.prompt_open);
  EXPECT_FALSE(f.app->armed_quit_prompt);

  f.app->project_manager.close_without_saving();
  EXPECT_FALSE(f.frame().close);
  EXPECT_TRUE(f.app->armed_quit_prompt);
  f.app->answer_armed_quit(true);
  EXPECT_TRUE(f.frame().close);
}

TEST(ShellFrame, NothingUnsavedAndNothingArmedLetsTheWindowClose) {
  ShellFixture f;
  f.launch();
  const auto commands = f.close_request();
  EXPECT_FALSE(commands.cancel_close);
  EXPECT_FALSE(commands.close);  // the window closes by itself
  EXPECT_FALSE(f.app->armed_quit_prompt);
  EXPECT_FALSE(f.app->project_manager.prompt_open);
}

TEST(ShellFrame, TheSameTempoSyncReportGivesOneToast) {
  struct Case {
    double bpm;
    const char* text;
  };
  for (const Case c : {Case{119.996, "Synced to 120 BPM"}, Case{120.25, "Synced to 120.25 BPM"},
                       Case{90.004, "Synced to 90 BPM"}, Case{127.5, "Synced to 127.50 BPM"}}) {
    ShellFixture f;
    f.launch();
    f.show->publish(state_with([&](runtime::PipelineState& s) {
      s.tempo_adoption = runtime::TempoAdoptionNotice{7, c.bpm, false, std::nullopt};
    }));
    int toasts = 0;
    for (int i = 0; i < 50; ++i) {
      f.app->undo_toast.reset();
      f.frame();
      if (f.app->undo_toast) {
        ++toasts;
        EXPECT_EQ(f.app->undo_toast->message, c.text);
        EXPECT_EQ(f.app->undo_toast->duration, std::chrono::seconds(6));
        EXPECT_TRUE(f.app->undo_toast->action);
      }
    }
    EXPECT_EQ(toasts, 1) << c.bpm;
  }
}

TEST(ShellFrame, AReportThatWentAwayIsShownAgainWhenItComesBack) {
  ShellFixture f;
  f.launch();
  const auto with_tempo = [](std::uint64_t seq) {
    return state_with([&](runtime::PipelineState& s) {
      s.tempo_adoption = runtime::TempoAdoptionNotice{seq, 120.0, false, std::nullopt};
    });
  };
  f.show->publish(with_tempo(3));
  f.frame();
  ASSERT_TRUE(f.app->undo_toast);
  f.app->undo_toast.reset();
  f.show->publish(runtime::PipelineState::make_default());
  f.frame();
  EXPECT_EQ(f.app->seen_tempo_sync, 0u);
  f.show->publish(with_tempo(1));
  f.frame();
  EXPECT_TRUE(f.app->undo_toast);
}

TEST(ShellFrame, TheToastFadesAfterItsTimeAndIsThenRemoved) {
  ShellFixture f;
  f.launch();
  f.app->show_toast("Undo Move Clip", std::chrono::milliseconds(1400), std::nullopt, false);
  f.advance(std::chrono::milliseconds(1799));
  f.frame();
  EXPECT_TRUE(f.app->undo_toast);
  f.advance(std::chrono::milliseconds(1));
  f.frame();
  EXPECT_FALSE(f.app->undo_toast);
}

}  // namespace
}  // namespace quorvexia::app::test
