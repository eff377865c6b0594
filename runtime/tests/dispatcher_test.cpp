// The dispatcher's tracked path: checks before anything changes, exactly one
// receipt per token, clip-edit and conversion outcomes, recording sessions;
// and the plain paths' project revision.
#include <gtest/gtest.h>

#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/loop/tracked_checks.hpp"
#include "support/pipeline_fakes.hpp"

namespace dispatcher_test {

using quorvexia::runtime::ClipCommand;
using quorvexia::runtime::ClipEditReceipt;
using quorvexia::runtime::ClipEditStatus;
using quorvexia::runtime::CommandReceipt;
using quorvexia::runtime::ControlCommand;
using quorvexia::runtime::CueEdit;
using quorvexia::runtime::ErrorCode;
using quorvexia::runtime::make_box;
using quorvexia::runtime::OutputGroupCommand;
using quorvexia::runtime::Pipeline;
using quorvexia::runtime::PipelineCommand;
using quorvexia::runtime::PipelineConfig;
using quorvexia::runtime::RecordingCommand;
using quorvexia::runtime::testing::clip_at;
using quorvexia::runtime::testing::PipelineRig;

// Handlers that record what reached them and answer as the test says.
struct RecordingHandlers : quorvexia::runtime::CommandHandlers {
  bool dispatch_clip_command(Pipeline& p, ClipCommand command) override {
    clip_variants.push_back(command.index());
    if (auto* edits = std::get_if<ClipCommand::ApplyClipEdits>(&command.value)) {
      if (edits->token != 0)
        p.clip_edit_receipts.push_back(ClipEditReceipt{{}, edit_status, 0, edits->token});
    }
    return clip_changes_project;
  }
  void handle_recording_command(Pipeline& p, RecordingCommand) override {
    sessions.push_back(p.current_session);
    p.recording.record_admission(p.current_session,
                                 {quorvexia::runtime::recording::AdmissionOutcome::Kind::Admitted, {}});
  }
  bool dispatch_output_group_command(Pipeline&, OutputGroupCommand command) override {
    group_variants.push_back(command.index());
    return true;
  }
  std::vector<std::size_t> clip_variants;
  std::vector<std::size_t> group_variants;
  std::vector<std::uint64_t> sessions;
  bool clip_changes_project = true;
  ClipEditStatus edit_status{ClipEditStatus::Kind::Applied, std::nullopt};
};

struct DispatchRig {
  DispatchRig() {
    PipelineConfig config;
    config.clips = {clip_at(1, 0, 2), clip_at(2, 1, 0)};
    pipeline = rig.build(std::move(config), handlers);
  }
  const CommandReceipt& tracked(PipelineCommand inner, std::uint64_t token) {
    pipeline->handle_command(PipelineCommand::tracked(std::move(inner), token));
    const auto* r = pipeline->command_receipts.find(token);
    EXPECT_NE(r, nullptr);
    return *r;
  }
  PipelineRig rig;
  std::shared_ptr<RecordingHandlers> handlers = std::make_shared<RecordingHandlers>();
  std::unique_ptr<Pipeline> pipeline;
};

PipelineCommand clip(ClipCommand::Variant v) { return PipelineCommand::from(ClipCommand{std::move(v)}); }

TEST(Dispatcher, RefusedTrackedCommandsChangeNothingButTheirReceipt) {
  struct Case {
    const char* name;
    std::function<PipelineCommand()> command;
    ErrorCode code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"delete missing clip", [] { return clip(ClipCommand::DeleteClip{42}); }, ErrorCode::ClipNotFound,
       "clip 42 no longer exists"},
      {"paste onto a clip", [] { return clip(ClipCommand::PasteClip{clip_at(2, 0, 2)}); },
       ErrorCode::CellOccupied, "row 1, column 3 already holds a clip"},
      {"paste with a used id", [] { return clip(ClipCommand::PasteClip{clip_at(2, 5, 5)}); },
       ErrorCode::BadRequest, "clip id already exists"},
      {"nested tracked", [] { return PipelineCommand::tracked(clip(ClipCommand::DeleteClip{1}), 5); },
       ErrorCode::BadRequest, "nested tracked commands are not supported"},
      {"missing layer",
       [] {
         return clip(ClipCommand::DeleteLayer{1, 999});
       },
       ErrorCode::LayerNotFound, "clip layer no longer exists"},
      {"layer index",
       [] {
         return clip(ClipCommand::MoveLayer{1, 0, 1});
       },
       ErrorCode::IndexOutOfBounds, "layer index no longer exists"},
      {"missing group",
       [] {
         return PipelineCommand{
             PipelineCommand::OutputGroup{OutputGroupCommand{OutputGroupCommand::RemoveEffect{9, 7}}}};
       },
       ErrorCode::OutputGroupNotFound, "output group no longer exists"},
      {"group clip missing",
       [] {
         return PipelineCommand{
             PipelineCommand::OutputGroup{OutputGroupCommand{OutputGroupCommand::SetGroupClip{77, 1}}}};
       },
       ErrorCode::ClipNotFound, "clip 77 no longer exists"},
      {"modulator",
       [] {
         return PipelineCommand::control(ControlCommand{ControlCommand::TriggerEnvelope{1, 99}});
       },
       ErrorCode::ModulatorNotFound, "modulator no longer exists"},
      {"import generation",
       [] {
         return PipelineCommand::control(ControlCommand{ControlCommand::CommitProjectImport{{}, 3, {}}});
       },
       ErrorCode::BadRequest, "project changed while import was being prepared"},
      {"cue list", [] { return CueEdit{CueEdit::RemoveCueList{5}}.into_ui(); }, ErrorCode::CueListNotFound,
       "cue list no longer exists"},
      {"audio device",
       [] {
         using quorvexia::runtime::AudioInputCommand;
         return PipelineCommand::control(ControlCommand{
             ControlCommand::AudioInput{AudioInputCommand{AudioInputCommand::SetDevice{"gone"}}}});
       },
       ErrorCode::BadRequest, "audio input device no longer exists"},
  };
  std::uint64_t token = 100;
  for (const auto& c : cases) {
    DispatchRig d;
    const auto& r = d.tracked(c.command(), ++token);
    ASSERT_TRUE(r.error) << c.name;
    EXPECT_EQ(r.error->code, c.code) << c.name;
    EXPECT_EQ(r.error->message, c.message) << c.name;
    EXPECT_TRUE(d.handlers->clip_variants.empty()) << c.name;
    EXPECT_TRUE(d.handlers->group_variants.empty()) << c.name;
    EXPECT_EQ(d.pipeline->project_revision, 0u) << c.name;
    EXPECT_EQ(d.pipeline->command_receipts.size(), 1u) << c.name;
  }
}

TEST(Dispatcher, AcceptedTrackedCommandsAreAppliedAndAnswered) {
  DispatchRig d;
  const auto& r = d.tracked(clip(ClipCommand::DeleteClip{1}), 7);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(d.handlers->clip_variants, std::vector<std::size_t>{6});
  EXPECT_EQ(d.pipeline->project_revision, 1u);
  const auto& timeline_audio = d.tracked(
      PipelineCommand::control(
          ControlCommand{ControlCommand::AudioInput{quorvexia::runtime::AudioInputCommand{
              quorvexia::runtime::AudioInputCommand::SetDevice{"quorvexia:timeline-audio-track"}}}}),
      8);
  EXPECT_FALSE(timeline_audio.error);
}

TEST(Dispatcher, TrackedClipEditsTakeTheTrackedTokenAndReportTheirOutcome) {
  DispatchRig d;
  const auto& applied = d.tracked(clip(ClipCommand::ApplyClipEdits{1, {}, 0}), 9);
  EXPECT_FALSE(applied.error);
  ASSERT_EQ(d.pipeline->clip_edit_receipts.size(), 1u);
  EXPECT_EQ(d.pipeline->clip_edit_receipts.back().token, 9u);

  d.handlers->edit_status = ClipEditStatus{ClipEditStatus::Kind::PartiallyApplied, std::nullopt};
  const auto& partial = d.tracked(clip(ClipCommand::ApplyClipEdits{1, {}, 0}), 10);
  ASSERT_TRUE(partial.error);
  EXPECT_EQ(partial.error->message, "clip edit partially applied; authoritative state must be re-read");
}

TEST(Dispatcher, ADrawConversionThatChangesNoLayerIsRefused) {
  DispatchRig d;
  const auto layer = d.pipeline->clips[0].layers.front().id;
  const auto& r = d.tracked(clip(ClipCommand::ConvertLayerToDraw{1, layer}), 11);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->code, ErrorCode::BadRequest);
  EXPECT_EQ(r.error->message, "layer cannot be converted; Draw conversion needs a rendered vector frame");
  EXPECT_EQ(d.handlers->clip_variants, std::vector<std::size_t>{22});

  const auto& last = d.tracked(clip(ClipCommand::ExtractLayerToCell{1, layer, 4, 4, 9}), 12);
  ASSERT_TRUE(last.error);
  EXPECT_EQ(last.error->message, "cannot extract the last layer");
}

TEST(Dispatcher, TrackedRecordingsGetSessionIdsFromTwoToTheSixtyThird) {
  DispatchRig d;
  auto start = [] {
    RecordingCommand::StartSvg svg;
    svg.clip_id = 1;
    return PipelineCommand::control(
        ControlCommand{ControlCommand::Recording{make_box<RecordingCommand>(RecordingCommand{svg})}});
  };
  const auto& first = d.tracked(start(), 20);
  const auto& second = d.tracked(start(), 21);
  EXPECT_FALSE(first.error);
  EXPECT_FALSE(second.error);
  ASSERT_EQ(d.handlers->sessions.size(), 2u);
  EXPECT_EQ(d.handlers->sessions[1], d.handlers->sessions[0] + 1);
  EXPECT_GE(d.handlers->sessions[0], std::uint64_t{1} << 63);
  EXPECT_EQ(d.pipeline->current_session, 0u);
  RecordingCommand::StartPng png;
  png.clip_id = 5;
  const auto& missing = d.tracked(PipelineCommand::control(ControlCommand{ControlCommand::Recording{
                                      make_box<RecordingCommand>(RecordingCommand{png})}}),
                                  22);
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->message, "clip 5 no longer exists");
}

TEST(Dispatcher, PlainGroupCommandsRaiseTheRevisionWhenTheHandlerSaysSo) {
  DispatchRig d;
  d.pipeline->handle_command(PipelineCommand{
      PipelineCommand::OutputGroup{OutputGroupCommand{OutputGroupCommand::RemoveOutputGroup{1}}}});
  // Opacity from the GUI is not recorded for undo: it takes the plain path.
  d.pipeline->handle_command(OutputGroupCommand{OutputGroupCommand::SetGroupOpacity{1, 0.5f}}.into_ui());
  EXPECT_EQ(d.handlers->group_variants, (std::vector<std::size_t>{8, 1}));
  EXPECT_EQ(d.pipeline->project_revision, 2u);
}

TEST(TrackedChecks, NewClipSlotReportsTheOccupiedCellBeforeTheId) {
  std::vector<quorvexia::engine::clip::Clip> clips = {clip_at(4, 3, 3)};
  auto r = quorvexia::runtime::require_new_clip_slot(clips, 4, 3, 3);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, ErrorCode::CellOccupied);
  EXPECT_EQ(r.error().message, "row 4, column 4 already holds a clip");
  EXPECT_TRUE(quorvexia::runtime::require_new_clip_slot(clips, 5, 0, 0));
}

}  // namespace dispatcher_test
