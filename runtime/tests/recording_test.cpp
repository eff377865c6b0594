// Recording on the show thread with fake recorders: admission, the frame
// rate of recordings, loop recordings, stills and their names, the per-tick
// hand-over to point and pixel writers and the collection of ended writers.
#include <gtest/gtest.h>

#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/clips/health.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/recording/control.hpp"
#include "runtime/pipeline/recording/naming.hpp"
#include "support/eventually.hpp"
#include "support/log_capture.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/recording_fakes.hpp"

namespace recording_test {

namespace engine = quorvexia::engine;
namespace rec = quorvexia::runtime::recording;
using quorvexia::runtime::ClipRuntime;
using quorvexia::runtime::LoopInfo;
using quorvexia::runtime::Pipeline;
using quorvexia::runtime::RecordingCommand;
using quorvexia::runtime::RecordingEventKind;
using quorvexia::runtime::testing::eventually;
using quorvexia::runtime::testing::FakeRecorders;
using quorvexia::runtime::testing::LogCapture;
using quorvexia::runtime::testing::PipelineRig;

// A running clip whose answers the test sets.
struct ScriptedClip final : ClipRuntime {
  std::uint64_t revision() const override { return 1; }
  std::optional<std::string> layer_file_error(std::uint64_t layer) const override {
    auto it = errors.find(layer);
    return it == errors.end() ? std::nullopt : it->second;
  }
  std::optional<LoopInfo> playback_loop_info(std::uint64_t layer, float fallback) const override {
    if (!loops.contains(layer)) return std::nullopt;
    return LoopInfo{loops.at(layer), fallback * speed};
  }
  bool all_envelopes_complete() const override { return envelopes_complete; }
  void reset_for_loop_recording(double) override { ++loop_resets; }

  std::map<std::uint64_t, std::optional<std::string>> errors;
  std::map<std::uint64_t, std::uint64_t> loops;
  float speed = 1.0f;
  bool envelopes_complete = true;
  int loop_resets = 0;
};

engine::vectorizer::PointFrame frame_of(std::size_t n) {
  return engine::vectorizer::PointFrame(std::make_shared<const std::vector<engine::vectorizer::Point>>(
      n, engine::vectorizer::Point::at(0.1f, 0.2f)));
}

struct Rig {
  Rig() {
    auto services = rig.services();
    services.recorders = recorders;
    pipeline = Pipeline::with_services({}, std::move(services));
    for (std::uint64_t id : {1u, 2u})
      pipeline->clips.push_back(quorvexia::runtime::testing::clip_at(id, 0, id - 1));
  }
  ~Rig() {
    recorders->gate->hold = false;
    pipeline.reset();
  }
  void run(RecordingCommand::Variant command, std::uint64_t session = 0) {
    pipeline->current_session = session;
    quorvexia::runtime::handle_recording_command(*pipeline, RecordingCommand{std::move(command)});
    pipeline->current_session = 0;
  }
  void pass() { quorvexia::runtime::recording_pass(*pipeline, pipeline->total_beats); }
  std::vector<std::string> errors_of(std::uint64_t session) const {
    std::vector<std::string> out;
    for (const auto& [s, kind] : pipeline->recording_queues.writer_failures) {
      if (s == session) out.push_back(std::get<RecordingEventKind::Failed>(kind.kind).message);
    }
    return out;
  }
  rec::RecordingSinks& sinks() { return pipeline->recording; }

  PipelineRig rig;
  std::shared_ptr<FakeRecorders> recorders = std::make_shared<FakeRecorders>();
  std::unique_ptr<Pipeline> pipeline;
};

RecordingCommand::StartAiff aiff(std::uint64_t clip = 1) {
  return RecordingCommand::StartAiff{clip, 0, 0, 48000, false, {}};
}

// A loop recording of a clip in a capture mode (0 video, 2 AIFF), the rest as a new command has it.
RecordingCommand::StartLoop loop_of(std::uint64_t clip, std::uint8_t capture_mode) {
  RecordingCommand::StartLoop loop;
  loop.clip_id = clip;
  loop.capture_mode = capture_mode;
  return loop;
}

TEST(RecordingAdmission, ANinthWriterIsRejected) {
  Rig r;
  for (std::uint64_t s = 1; s <= 8; ++s) r.run(aiff(), s);
  EXPECT_EQ(r.sinks().active_point_workers.size(), 8u);
  r.run(aiff(), 9);
  EXPECT_EQ(r.sinks().active_point_workers.size(), 8u);
  const auto refused = r.sinks().admission_result(9);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "Recording admission rejected: eight writers are still active or finalizing");
  EXPECT_EQ(refused.error().code, quorvexia::runtime::ErrorCode::ServerBusy);

  EXPECT_EQ(
      r.errors_of(9),
      std::vector<std::string>{"Recording admission rejected: eight writers are still active or finalizing"});
}

TEST(RecordingAdmission, UnacknowledgedEventsPauseAdmissionBeforeEightWriters) {
  Rig r;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(
        r.pipeline->recording_events.push(7, RecordingEventKind{RecordingEventKind::Status{1}}).has_value());
  }
  for (std::uint64_t s = 1; s <= 6; ++s) r.run(aiff(), s);
  EXPECT_EQ(r.sinks().active_point_workers.size(), 6u);
  r.run(aiff(), 20);
  EXPECT_EQ(r.sinks().admission_result(20).error().message,
            "Recording admission paused until completion events are acknowledged");
  EXPECT_EQ(r.errors_of(20).size(), 1u);

  r.pipeline->recording_events.acked()->store(200);
  r.run(aiff(), 21);
  EXPECT_TRUE(r.sinks().admission_result(21).has_value());
}

TEST(RecordingAdmission, AMissingClipIsRejectedWithTheGenericText) {
  Rig r;
  r.run(RecordingCommand::StartSvg{77, 0, 1.0f, 640, 480, 30, false, {}}, 5);
  EXPECT_EQ(r.sinks().admission_result(5).error().message, "Recording start was rejected");
  EXPECT_EQ(r.pipeline->frame_rate, 60u) << "no override without a writer";
}

TEST(RecordingFrameRate, CaptureFpsZeroRunsTheShowAtOneFpsUntilTheRecordingStops) {
  LogCapture logs;
  Rig r;
  r.run(RecordingCommand::StartSvg{1, 0, 1.0f, 640, 480, 0, false, {}}, 1);
  EXPECT_EQ(r.pipeline->frame_rate, 1u);
  r.pass();
  EXPECT_EQ(r.pipeline->frame_rate, 1u) << "the writer still captures";
  r.run(RecordingCommand::Stop{});
  EXPECT_EQ(r.pipeline->frame_rate, 60u);
  EXPECT_EQ(logs.count("Recording stopped: restoring fps 1 -> 60"), 1u);

  // A video recording hands the show's own rate to its writer.
  r.run(RecordingCommand::StartVideo{1, 0, 320, 240, 0, {}, {}}, 2);
  ASSERT_EQ(r.recorders->pixel_sinks.size(), 1u);
  EXPECT_EQ(r.recorders->pixel_sinks[0]->spec.frame_rate, 60u);
  EXPECT_EQ(r.pipeline->frame_rate, 60u);
}

TEST(RecordingLoop, ATimedStopEndsTheLoopWithEnvelopesIncomplete) {
  Rig r;
  auto clip = std::make_unique<ScriptedClip>();
  clip->envelopes_complete = false;
  auto* clip_ptr = clip.get();
  r.pipeline->clip_handlers[1] = std::move(clip);
  RecordingCommand::StartLoop loop = loop_of(1, /*Aiff*/ 2);
  loop.timed_stop_seconds = 10.0;
  r.run(loop, 3);
  ASSERT_TRUE(r.sinks().loop_recording);
  EXPECT_EQ(clip_ptr->loop_resets, 1);
  r.rig.clock->advance(std::chrono::milliseconds(9999));
  r.pass();
  EXPECT_TRUE(r.sinks().loop_recording);
  r.rig.clock->advance(std::chrono::milliseconds(1));
  r.pass();
  EXPECT_FALSE(r.sinks().loop_recording);
  ASSERT_TRUE(eventually([&] {
    r.pass();
    return !r.pipeline->recording_queues.statuses.empty();
  }));
  const auto& [session, kind] = r.pipeline->recording_queues.statuses.front();
  EXPECT_EQ(session, 3u);
  EXPECT_EQ(std::get<RecordingEventKind::Status>(kind.kind).code, 1) << "the loop ran to its end";
  EXPECT_EQ(r.pipeline->recording_queues.files_written.size(), 1u);
}

TEST(RecordingLoop, TargetBeatsWaitForTheEnvelopes) {
  Rig r;
  auto clip = std::make_unique<ScriptedClip>();
  clip->envelopes_complete = false;
  auto* clip_ptr = clip.get();
  r.pipeline->clip_handlers[1] = std::move(clip);
  r.recorders->analysis.beats = 16.0;
  RecordingCommand::StartLoop loop = loop_of(1, /*Aiff*/ 2);
  loop.perfect_loop_enabled = true;
  r.run(loop, 4);
  r.pipeline->total_beats += 16.0;
  r.pass();
  EXPECT_TRUE(r.sinks().loop_recording) << "16 beats passed, envelopes not complete";
  clip_ptr->envelopes_complete = true;
  r.pass();
  EXPECT_FALSE(r.sinks().loop_recording);
}

TEST(RecordingStills, ANewerStillPngSupersedesTheFirst) {
  Rig r;
  r.pipeline->clip_frames[1] = frame_of(10);
  r.run(RecordingCommand::CaptureStillPng{1, 0, 64, 64, {}, {}}, 1);
  r.run(RecordingCommand::CaptureStillPng{1, 0, 64, 64, {}, {}}, 2);
  EXPECT_EQ(r.errors_of(1),
            std::vector<std::string>{"Still PNG capture superseded by a newer still capture"});
  ASSERT_EQ(r.recorders->raster->jobs.size(), 2u);
  EXPECT_EQ(r.recorders->raster->dropped_sessions,
            std::vector<std::uint64_t>{r.recorders->raster->jobs[0].key});

  // The second one's pixels arrive and are written as a PNG in the recordings folder.
  const std::uint64_t key = r.recorders->raster->jobs[1].key;
  r.recorders->raster->completions.push_back(
      rec::RasterCompletion{std::make_shared<const std::vector<std::uint8_t>>(64 * 64 * 4), key, false});
  ASSERT_TRUE(eventually([&] {
    r.pass();
    return !r.pipeline->recording_queues.files_written.empty();
  }));
  EXPECT_EQ(r.pipeline->recording_queues.files_written.front().first, 2u);
}

TEST(RecordingStills, ProjectNamesStayInsideTheRecordingsFolderAndNamesAreNeverReused) {
  Rig r;
  r.pipeline->clip_frames[1] = frame_of(4);
  for (std::uint64_t s : {1u, 2u})
    r.run(RecordingCommand::CaptureStillSvg{1, 0, 1.0f, 64, 64, "../../x/y"}, s);
  ASSERT_TRUE(eventually([&] {
    r.pass();
    return r.pipeline->recording_queues.files_written.size() == 2;
  }));
  const auto dir = std::filesystem::weakly_canonical(r.recorders->recordings_dir());
  std::set<std::string> names;
  for (const auto& [session, kind] : r.pipeline->recording_queues.files_written) {
    const std::filesystem::path path(std::get<RecordingEventKind::FileWritten>(kind.kind).path);
    EXPECT_EQ(std::filesystem::weakly_canonical(path).parent_path(), dir);
    names.insert(path.filename().string());
  }
  EXPECT_EQ(names.size(), 2u) << "a second still in the same second gets \" (2)\"";

  EXPECT_EQ(rec::sanitize_project_name(std::string("a/b\\c..d\x01")), "a_b_c_d_");
  EXPECT_EQ(rec::sanitize_project_name(std::string()), std::nullopt);
  EXPECT_EQ(rec::generate_still_filename(2, "png", std::nullopt, "T"), "Clip 3 at T.png");
}

TEST(RecordingStills, AStillWaitsForTheClipsFirstFrame) {
  Rig r;
  r.run(RecordingCommand::CaptureStillSvg{2, 1, 1.0f, 64, 64, {}}, 6);
  EXPECT_TRUE(r.sinks().admission_result(6).has_value()) << "admitted as a deferred writer";
  for (int i = 0; i < 3; ++i) r.pass();
  EXPECT_TRUE(r.sinks().pending_still_writes.empty());
  r.pipeline->clip_frames[2] = frame_of(3);
  r.pass();
  EXPECT_EQ(r.sinks().pending_still_writes.size() + r.pipeline->recording_queues.files_written.size(), 1u);
  EXPECT_TRUE(r.sinks().deferred_stills.empty());

  r.pipeline->clip_frames.clear();
  r.run(RecordingCommand::CaptureStillSvg{2, 1, 1.0f, 64, 64, {}}, 7);
  for (int i = 0; i < 29; ++i) r.pass();
  EXPECT_TRUE(r.errors_of(7).empty());
  r.pass();
  EXPECT_EQ(r.errors_of(7), std::vector<std::string>{"No rendered frame is available for clip 2"});
}

TEST(RecordingPass, APointWriterOverflowIsReportedOnce) {
  LogCapture logs;
  Rig r;
  r.recorders->gate->hold = true;
  r.run(aiff(), 11);
  r.pipeline->clip_frames[1] = frame_of(8);
  for (int i = 0; i < 140; ++i) r.pass();
  const auto errors = r.errors_of(11);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Point recording capture failed: recording queue overflow: capture cancelled; partial files may "
            "remain");
  EXPECT_FALSE(r.sinks().any_capturing());
  r.recorders->gate->hold = false;
  ASSERT_TRUE(eventually([&] {
    r.pass();
    return r.sinks().active_point_workers.empty();
  }));
  EXPECT_EQ(r.pipeline->recording_queues.files_written.size(), 1u) << "the partial file is still finished";
}

TEST(RecordingPass, RasterRefusalsDropOrCancelByHowTheWriterStarted) {
  Rig r;
  r.pipeline->clip_frames[1] = frame_of(8);
  r.run(RecordingCommand::StartVideo{1, 0, 320, 240, 0, {}, {}}, 1);
  RecordingCommand::StartLoop loop = loop_of(1, /*Video*/ 0);
  r.run(loop, 2);
  ASSERT_EQ(r.recorders->pixel_sinks.size(), 2u);
  r.recorders->raster->queue_full = true;
  r.pass();
  EXPECT_EQ(r.recorders->pixel_sinks[0]->dropped, 1u);
  EXPECT_FALSE(r.recorders->pixel_sinks[0]->cancelled);
  EXPECT_TRUE(r.recorders->pixel_sinks[1]->cancelled);
  EXPECT_EQ(r.errors_of(2),
            std::vector<std::string>{
                "Recording raster admission failed: rasterizer queue full; recording cancelled"});
  EXPECT_EQ(r.recorders->rasterizers, 1) << "one rasterizer for every pixel writer";
}

TEST(RecordingPass, PointWriterStartFailuresAreReportedAsStartFailures) {
  Rig r;
  r.recorders->gate->fail_start = true;
  r.run(aiff(), 12);
  ASSERT_TRUE(eventually([&] {
    r.pass();
    return !r.pipeline->recording_queues.failures.empty();
  }));
  const auto& failed =
      std::get<RecordingEventKind::Failed>(r.pipeline->recording_queues.failures.front().second.kind);
  EXPECT_EQ(failed.message, "Failed to start point recording: disk full");
  EXPECT_EQ(r.recorders->telemetry, std::vector<std::string>{"recording_create_failed point: disk full"});
}

TEST(ClipHealth, FileErrorsFollowTheHandlerAndDurationsUseTheFallbackRate) {
  std::vector<engine::clip::Clip> clips{quorvexia::runtime::testing::clip_at(1, 0, 0)};
  auto& layers = clips[0].layers.make_mut();
  layers[0].content.common_mut().set_input_mode(engine::clip::InputMode::File);
  const std::uint64_t layer = layers[0].id;
  auto hidden = layers[0];
  hidden.id = layer + 1000;
  hidden.visible = false;
  layers.push_back(hidden);

  quorvexia::runtime::ClipHandlers handlers;
  auto clip = std::make_unique<ScriptedClip>();
  auto* scripted = clip.get();
  handlers[1] = std::move(clip);
  scripted->errors[layer] = "cannot open";
  const auto published = clips[0].layers;
  EXPECT_TRUE(quorvexia::runtime::sync_file_errors(clips, handlers));
  EXPECT_FALSE(quorvexia::runtime::sync_file_errors(clips, handlers)) << "the same text changes nothing";
  const auto& file = *clips[0].layers[0].content.common().source.get_if<engine::clip::FileSettings>();
  EXPECT_EQ(file.file_error, "cannot open");
  EXPECT_FALSE(published[0].content.common().source.get_if<engine::clip::FileSettings>()->file_error)
      << "the published list is not changed";
  scripted->errors.clear();
  EXPECT_TRUE(quorvexia::runtime::sync_file_errors(clips, handlers));

  scripted->loops[layer] = 120;
  scripted->loops[layer + 1000] = 120;
  EXPECT_EQ(quorvexia::runtime::clip_layer_file_frame_durations(handlers, clips[0], 30).at(layer), 4.0);
  scripted->speed = 2.0f;
  const auto durations = quorvexia::runtime::clip_layer_file_frame_durations(handlers, clips[0], 30);
  EXPECT_EQ(durations.at(layer), 2.0);
  EXPECT_FALSE(durations.contains(layer + 1000)) << "a hidden layer is absent";
  EXPECT_TRUE(quorvexia::runtime::clip_layer_file_frame_durations({}, clips[0], 30).empty());
}

}  // namespace recording_test
