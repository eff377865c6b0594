// Recording requests: the command each start and still sends, the option
// checks that keep unusable recordings from the recorders, how the pollers
// read the published recording events, and the recording choices' bytes
// through the real recording commands to the recorders.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/json/reader.hpp"
#include "engine/json/record.hpp"
#include "runtime/control/dispatch/recording.hpp"
#include "runtime/pipeline/command/recording_command.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/recording/control.hpp"
#include "support/control_show.hpp"
#include "support/eventually.hpp"
#include "support/recording_fakes.hpp"

namespace recording_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::error_text;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::reply_text;
namespace engine = quorvexia::engine;
namespace json = quorvexia::engine::json;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Clips 1 (column 4) and 2; clip 2 selected.
PipelineState show_state() {
  PipelineState s = PipelineState::make_default();
  std::vector<engine::clip::Clip> clips(2);
  clips[0].id = 1;
  clips[0].column = 4;
  clips[1].id = 2;
  s.project.clips = std::make_shared<const std::vector<engine::clip::Clip>>(std::move(clips));
  s.clips = s.project.clips;
  s.selected_clip_id = 2;
  s.project.selected_clip = 2;
  return s;
}

// The recording command and session id of a start or still outcome.
std::pair<const RecordingCommand*, std::uint64_t> recording_of(const MutationResult& r) {
  if (!r) return {nullptr, 0};
  const auto* p = std::get_if<outcome::Poll>(&r->value);
  if (!p) return {nullptr, 0};
  const auto* session = std::get_if<PipelineCommand::RecordingSession>(&p->command.value);
  return session ? std::pair{session->command.get(), session->session_id} : std::pair{nullptr, 0ul};
}

StartRecordingMutation start(CaptureMode mode) {
  StartRecordingMutation m;
  m.format = mode;
  return m;
}

TEST(RecordingRequests, AStartSendsTheCommandOfItsFormatOrALoop) {
  const PipelineState state = show_state();
  const std::array<double, 2> timings{};
  const ControlContext ctx{state, timings};
  struct Case {
    StartRecordingMutation request;
    std::size_t command;  // RecordingCommand's variant index
  };
  auto png = start(CaptureMode::Svg);
  png.image_format = ImageFormat::Png;
  auto loop = start(CaptureMode::Ilda);
  loop.perfect_loop = true;
  auto timed = start(CaptureMode::Video);
  timed.timed_stop_seconds = 0.0;
  Case cases[] = {
      {start(CaptureMode::Svg), 0}, {start(CaptureMode::Ilda), 1}, {start(CaptureMode::Aiff), 2},
      {start(CaptureMode::Video), 3}, {std::move(png), 4},          {std::move(loop), 5},
      {std::move(timed), 5},
  };
  for (auto& c : cases) {
    auto r = std::move(c.request).apply(ctx);
    auto [command, session] = recording_of(r);
    ASSERT_NE(command, nullptr) << error_text(r);
    EXPECT_EQ(command->index(), c.command);
    EXPECT_GE(session, std::uint64_t{1} << 63);
    EXPECT_EQ(command->clip_id(), 2u);  // the selected clip
  }
  StartRecordingMutation named = start(CaptureMode::Video);
  named.clip_id = 1;
  const auto r = std::move(named).apply(ctx);
  const auto* video = std::get_if<RecordingCommand::StartVideo>(&recording_of(r).first->value);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->column, 4u);
  EXPECT_EQ(video->project_name, std::optional<std::string>(""));
}

TEST(RecordingRequests, UnusableOptionsAndMissingClipsSendNothing) {
  PipelineState state = show_state();
  const std::array<double, 2> timings{};
  struct Case {
    std::function<void(StartRecordingMutation&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {[](auto& m) { m.width = 100000; }, "bad_request: video dimensions must be in 1..=8192"},
      {[](auto& m) { m.height = 0; }, "bad_request: video dimensions must be in 1..=8192"},
      {[](auto& m) { m.width = 8192; m.height = 1; }, "not refused"},
      {[](auto& m) { m.line_width = static_cast<float>(kNaN); }, "bad_request: recording options must be finite numbers"},
      {[](auto& m) { m.glow = std::numeric_limits<float>::infinity(); },
       "bad_request: recording options must be finite numbers"},
      {[](auto& m) { m.timed_stop_seconds = kNaN; }, "bad_request: recording options must be finite numbers"},
      {[](auto& m) { m.timed_stop_seconds = -0.5; }, "bad_request: timed_stop_seconds must not be negative"},
      {[](auto& m) { m.aiff_sample_rate = 0; }, "bad_request: aiff_sample_rate must be positive"},
      {[](auto& m) { m.clip_id = 77; }, "clip_not_found: clip 77 not found"},
  };
  for (const auto& c : cases) {
    StartRecordingMutation m;
    c.change(m);
    const auto r = std::move(m).apply(ControlContext{state, timings});
    EXPECT_EQ(error_text(r), c.expected);
  }
  CaptureStillMutation still;
  still.afterglow_blur = static_cast<float>(kNaN);
  EXPECT_EQ(error_text(std::move(still).apply(ControlContext{state, timings})),
            "bad_request: recording options must be finite numbers");

  state.selected_clip_id.reset();
  state.project.selected_clip.reset();
  EXPECT_EQ(error_text(StartRecordingMutation{}.apply(ControlContext{state, timings})),
            "clip_not_found: no clip specified and no clip selected");
  EXPECT_EQ(error_text(CaptureStillMutation{}.apply(ControlContext{state, timings})),
            "clip_not_found: no clip specified and no clip selected");
  state = show_state();
  state.recording_in_progress = true;
  EXPECT_EQ(error_text(StartRecordingMutation{}.apply(ControlContext{state, timings})),
            "recording_in_progress: recording is already in progress");
  EXPECT_EQ(error_text(CaptureStillMutation{}.apply(ControlContext{state, timings})),
            "recording_in_progress: recording is already in progress");
}

// The scripted show thread publishes the recording events and sessions the
// test gives it.
struct RecordingShow {
  FakeShowThread show;
  RecordingEvents events;

  RecordingShow() { show.state = show_state(); }
  void saved(std::uint64_t session, std::string path, std::uint64_t dropped) {
    ASSERT_TRUE(events.push(session, RecordingEventKind{RecordingEventKind::FileWritten{dropped, std::move(path), 0}}));
  }
  void failed(std::uint64_t session, std::string message) {
    ASSERT_TRUE(events.push(session, RecordingEventKind{RecordingEventKind::Failed{std::move(message), {}}}));
  }
  void sessions(std::vector<RecordingSessionState> list) {
    show.state.recording_in_progress = !list.empty();
    show.state.recording_sessions = std::make_shared<const std::vector<RecordingSessionState>>(std::move(list));
  }
  const PipelineState& publish() {
    show.state.recording_events = events.log();
    return show.publish();
  }
  // Applies, sends and acknowledges the request.
  quorvexia::runtime::testing::Request admit(MutationResult r, std::uint64_t* session = nullptr) {
    if (session) *session = recording_of(r).second;
    EXPECT_TRUE(r) << error_text(r);
    quorvexia::runtime::testing::Request request(std::move(*r));
    show.send(request.take_sent());
    show.acknowledge_all();
    return request;
  }
  ControlContext context() const { return ControlContext{show.state, timings}; }
  std::array<double, 2> timings{};
};

TEST(RecordingRequests, AStartSettlesOnceItsSessionStartedOrAlreadySaved) {
  RecordingShow s;
  std::uint64_t session = 0;
  auto png = start(CaptureMode::Svg);
  png.image_format = ImageFormat::Png;
  auto request = s.admit(std::move(png).apply(s.context()), &session);
  EXPECT_EQ(reply_text(request.poll(s.publish())), "pending");
  s.sessions({{session, 0, 0, false, false}});
  EXPECT_EQ(reply_text(request.poll(s.publish())), "pending");
  s.sessions({{session, 3, 0, true, false}});
  EXPECT_EQ(reply_text(request.poll(s.publish())), R"({"clip_id":2,"format":"Svg","recording":true})");

  // Saved before the first state that shows it.
  s.sessions({});
  auto quick = s.admit(start(CaptureMode::Ilda).apply(s.context()), &session);
  s.saved(session, "a.ild", 0);
  EXPECT_EQ(reply_text(quick.poll(s.publish())), R"({"clip_id":2,"format":"Ilda","recording":false})");

  auto failing = s.admit(start(CaptureMode::Aiff).apply(s.context()), &session);
  s.failed(session, "recordings folder is not writable");
  s.failed(session, "second failure");
  EXPECT_EQ(reply_text(failing.poll(s.publish())), "error server_busy: recordings folder is not writable");
}

TEST(RecordingRequests, StopWaitsForEveryRunningSessionAndSumsTheirFiles) {
  RecordingShow s;
  auto idle = s.admit(StopRecordingMutation{}.apply(s.context()));
  EXPECT_EQ(reply_text(idle.poll(s.publish())), R"({"dropped_frames":0,"files":[]})");

  s.sessions({{11, 10, 1, true, false}});
  s.publish();
  auto stop = s.admit(StopRecordingMutation{}.apply(s.context()));
  // The stop sent a second session into finishing: it is waited for too.
  s.sessions({{11, 10, 1, true, true}, {12, 5, 0, true, true}});
  s.saved(11, "one.svg", 1);
  EXPECT_EQ(reply_text(stop.poll(s.publish())), "pending");
  s.sessions({{12, 5, 0, true, true}});
  EXPECT_EQ(reply_text(stop.poll(s.publish())), "pending");
  s.sessions({});
  s.saved(12, std::string("tw\xff.png"), 4);
  EXPECT_EQ(reply_text(stop.poll(s.publish())), "{\"dropped_frames\":5,\"files\":[\"one.svg\",\"tw\xef\xbf\xbd.png\"]}");

  s.sessions({{13, 0, 0, true, false}});
  s.publish();
  auto broken = s.admit(StopRecordingMutation{}.apply(s.context()));
  s.failed(13, "encoder crashed");
  EXPECT_EQ(reply_text(broken.poll(s.publish())), "error server_busy: encoder crashed");
}

TEST(RecordingRequests, AStillSettlesWithItsFilesAndTheStateReadAnswersAtOnce) {
  RecordingShow s;
  std::uint64_t session = 0;
  CaptureStillMutation still;
  still.format = ImageFormat::Png;
  auto request = s.admit(std::move(still).apply(s.context()), &session);
  EXPECT_EQ(reply_text(request.poll(s.publish())), "pending");
  s.saved(session + 1, "other.png", 0);
  EXPECT_EQ(reply_text(request.poll(s.publish())), "pending");
  s.saved(session, "still.png", 0);
  EXPECT_EQ(reply_text(request.poll(s.publish())), R"({"files":["still.png"]})");

  s.sessions({{21, 8, 2, true, false}});
  s.show.state.recorded_files = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"x.ild"});
  const auto r = GetRecordingStateMutation{}.apply(s.context());
  ASSERT_TRUE(r);
  EXPECT_EQ(json::to_text(std::get<outcome::Immediate>(r->value).value),
            R"({"files":["x.ild"],"is_recording":true,"sessions":[{"captured_frames":8,"dropped_frames":2,"finalizing":false,"id":21,"started":true}]})");
}

TEST(RecordingRequests, SessionIdsStartAtTheTopHalfOfTheRange) {
  // A fresh process: the counter is process-wide.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(next_external_recording_session_id() == 9223372036854775808ull &&
                                next_external_recording_session_id() == 9223372036854775809ull
                            ? 0
                            : 1),
              ::testing::ExitedWithCode(0), "");
}

// The recording choices travel as bytes; the recorders must read the same.
TEST(RecordingChoices, ReachTheRecordersAsTheValuesTheyName) {
  auto recorders = std::make_shared<quorvexia::runtime::testing::FakeRecorders>();
  quorvexia::runtime::testing::PipelineRig rig;
  auto services = rig.services();
  services.recorders = recorders;
  auto pipeline = Pipeline::with_services({}, std::move(services));
  pipeline->clips.push_back(quorvexia::runtime::testing::clip_at(2, 0, 0));
  const PipelineState state = show_state();
  const std::array<double, 2> timings{};

  const auto run = [&](StartRecordingMutation m) {
    auto r = std::move(m).apply(ControlContext{state, timings});
    auto [command, session] = recording_of(r);
    ASSERT_NE(command, nullptr) << error_text(r);
    pipeline->current_session = session;
    handle_recording_command(*pipeline, RecordingCommand{command->value});
    pipeline->current_session = 0;
    handle_recording_command(*pipeline, RecordingCommand{RecordingCommand::Stop{}});
  };
  for (bool loop : {false, true}) {
    auto ilda = start(CaptureMode::Ilda);
    ilda.ilda_format = IldaFormat::Format1;
    ilda.perfect_loop = loop;
    run(std::move(ilda));
    auto aiff = start(CaptureMode::Aiff);
    aiff.aiff_channels = engine::input::LaserAiffChannels::Xyrgb;
    aiff.perfect_loop = loop;
    run(std::move(aiff));
    auto video = start(CaptureMode::Video);
    video.codec = VideoCodec::Av1;
    video.perfect_loop = loop;
    run(std::move(video));
    auto png = start(CaptureMode::Svg);
    png.image_format = ImageFormat::Png;
    png.perfect_loop = loop;
    run(std::move(png));
  }
  ASSERT_TRUE(quorvexia::runtime::testing::eventually([&] {
    std::lock_guard lock(recorders->mutex);
    return recorders->point_specs.size() == 4;
  }));
  std::lock_guard lock(recorders->mutex);
  // The writers' threads make their recorders in any order.
  int ilda = 0;
  int aiff = 0;
  for (const auto& spec : recorders->point_specs) {
    if (spec.kind == recording::PointKind::Ilda) {
      ++ilda;
      EXPECT_EQ(spec.ilda_format, 0u);  // Format1
    } else if (spec.kind == recording::PointKind::Aiff) {
      ++aiff;
      EXPECT_EQ(spec.aiff_channels, 0u);  // Xyrgb
    }
  }
  EXPECT_EQ(ilda, 2);
  EXPECT_EQ(aiff, 2);
  ASSERT_EQ(recorders->pixel_sinks.size(), 4u);
  for (std::size_t i = 0; i < 4; i += 2) {
    EXPECT_EQ(recorders->pixel_sinks[i]->spec.kind, recording::PixelKind::Video);
    EXPECT_EQ(recorders->pixel_sinks[i]->spec.codec, byte(VideoCodec::Av1));
    EXPECT_EQ(recorders->pixel_sinks[i + 1]->spec.kind, recording::PixelKind::Png);
  }
  recorders->gate->hold = false;
  pipeline.reset();
}

TEST(RecordingChoices, ReadTheirNames) {
  EXPECT_EQ(json::from_text<CaptureMode>(R"("Aiff")"), CaptureMode::Aiff);
  EXPECT_EQ(json::from_text<IldaFormat>(R"("Format1")"), IldaFormat::Format1);
  EXPECT_EQ(json::from_text<ImageFormat>(R"("Png")"), ImageFormat::Png);
  EXPECT_EQ(json::from_text<VideoCodec>(R"("Av1")"), VideoCodec::Av1);
  EXPECT_FALSE(json::from_text<CaptureMode>(R"("Png")").has_value());
}

}  // namespace recording_requests_test
