// Background polling: undo notices, recording events and their
// acknowledgement.

#include <gtest/gtest.h>

#include "runtime/pipeline/state/recording_events.hpp"
#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

using runtime::RecordingEventKind;

runtime::PipelineState after_undo(std::uint64_t count, runtime::UndoNotice notice) {
  auto s = runtime::PipelineState::make_default();
  s.undo_steps_applied = count;
  s.undo_notice = std::move(notice);
  return s;
}

TEST(ShellPolling, AnUndoNoticeIsShownOnceWithItsWeight) {
  struct Case {
    runtime::OutputChange change;
    const char* message;
    int millis;
    bool emphasised;
  };
  const Case cases[] = {
      {runtime::OutputChange::Stopped, "Undo Assign Output — output stopped", 3200, true},
      {runtime::OutputChange::Resumed, "Undo Assign Output — output resumed", 3200, true},
      {runtime::OutputChange::None, "Undo Assign Output", 1400, false},
  };
  for (const auto& c : cases) {
    ShellFixture f;
    f.launch();
    f.show->publish(after_undo(1, runtime::UndoNotice{"Assign Output", false, c.change}));
    f.frame();
    ASSERT_TRUE(f.app->undo_toast) << c.message;
    EXPECT_EQ(f.app->undo_toast->message, c.message);
    EXPECT_EQ(f.app->undo_toast->duration, std::chrono::milliseconds(c.millis));
    EXPECT_EQ(f.app->undo_toast->emphasised, c.emphasised);
    EXPECT_FALSE(f.app->undo_toast->action);
    f.app->undo_toast.reset();
    f.frame();  // the same snapshot again: no second toast
    EXPECT_FALSE(f.app->undo_toast);
    // The same notice text from a new step is a new notice.
    f.show->publish(after_undo(2, runtime::UndoNotice{"Assign Output", false, c.change}));
    f.frame();
    EXPECT_TRUE(f.app->undo_toast);
  }
}

struct RecordingCase {
  ShellFixture f;
  runtime::RecordingEvents events;

  RecordingCase() {
    f.launch();
    f.app->recording.start(5, 1, f.clock_now);
  }
  void publish() {
    auto s = runtime::PipelineState::make_default();
    s.recording_events = events.log();
    f.show->publish(std::move(s));
    f.frame();
  }
};

TEST(ShellPolling, AnotherRecordingsFailureIsToldAndTheRunningOneGoesOn) {
  RecordingCase r;
  ASSERT_TRUE(r.events.push(9, RecordingEventKind{RecordingEventKind::Failed{"disk full", std::nullopt}}));
  r.publish();
  ASSERT_TRUE(r.f.app->undo_toast);
  EXPECT_EQ(r.f.app->undo_toast->message, "disk full");
  EXPECT_TRUE(r.f.app->recording.recording);
  EXPECT_FALSE(r.f.app->ui_state.record_window_open);

  ASSERT_TRUE(r.events.push(5, RecordingEventKind{RecordingEventKind::Failed{"encoder lost", std::nullopt}}));
  r.publish();
  EXPECT_FALSE(r.f.app->recording.recording);
  EXPECT_TRUE(r.f.app->ui_state.record_window_open);
  EXPECT_EQ(r.f.app->recording.last_error, "encoder lost");
}

TEST(ShellPolling, EventsAreTakenOnceAndTheConsumedMarkNeverGoesDown) {
  RecordingCase r;
  for (std::uint64_t frames : {10, 20, 30})
    ASSERT_TRUE(r.events.push(5, RecordingEventKind{RecordingEventKind::FileWritten{frames, "a.png", 0}}));
  r.publish();
  r.publish();  // the same log again
  EXPECT_EQ(r.f.app->recording.frames_high_water, 30u);
  EXPECT_TRUE(r.f.app->recording.recording);
  const auto after_three = r.f.link->acknowledgements;
  ASSERT_FALSE(after_three.empty());
  // A log holding only older events (the show retired the newer ones into a
  // fresh log) does not take the mark back.
  runtime::RecordingEvents older;
  ASSERT_TRUE(older.push(5, RecordingEventKind{RecordingEventKind::FileWritten{1, "b.png", 0}}));
  auto s = runtime::PipelineState::make_default();
  s.recording_events = older.log();
  r.f.show->publish(std::move(s));
  r.f.frame();
  const auto& acks = r.f.link->acknowledgements;
  EXPECT_TRUE(std::is_sorted(acks.begin(), acks.end()));
  EXPECT_EQ(acks.back(), after_three.back());
  EXPECT_EQ(r.f.app->recording.frames_high_water, 30u);
}

}  // namespace
}  // namespace quorvexia::app::test
