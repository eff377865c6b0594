// Project snapshots to and from the project document, project replacement,
// and the save worker with its starter.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/project/load.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/control_commands.hpp"
#include "runtime/pipeline/project/replace.hpp"
#include "runtime/pipeline/project/save.hpp"
#include "runtime/pipeline/project/snapshot.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "support/eventually.hpp"
#include "support/log_capture.hpp"
#include "support/pipeline_fakes.hpp"
#include "support/show_fakes.hpp"

namespace project_save_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::testing;
namespace engine = quorvexia::engine;

std::filesystem::path temp_dir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("qv-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(ProjectSnapshot, UntouchedPartsAreLeftOutAndLinkIsNeverWritten) {
  engine::project::ProjectFile file;
  file.link_enabled = true;
  auto snap = from_project_file(file);
  auto saved = to_project_file(snap);
  EXPECT_FALSE(saved.timeline);
  EXPECT_FALSE(saved.cues);
  EXPECT_FALSE(saved.link_enabled);
  EXPECT_TRUE(snap.cues && snap.cues->lists.empty());

  snap.tempo_points =
      std::make_shared<const std::vector<engine::TempoPoint>>(1, engine::TempoPoint{1, 0, 120.0});
  EXPECT_TRUE(to_project_file(snap).timeline);
  snap = from_project_file(file);
  snap.timeline.audio_muted = true;
  auto muted = to_project_file(snap);
  ASSERT_TRUE(muted.timeline && muted.timeline->audio_track);
  EXPECT_TRUE(muted.timeline->audio_track->muted);

  snap = from_project_file(file);
  snap.group_effects = std::make_shared<const engine::fx::GroupEffects>(engine::fx::GroupEffects{{3, {}}});
  EXPECT_TRUE(to_project_file(snap).group_effects.empty());
}

TEST(ProjectReplace, LeavesNothingToUndoNothingUnsavedAndFollowsTheLinkSource) {
  PipelineRig rig;
  auto p = rig.build();
  p->project_revision = 5;
  engine::project::ProjectFile file;
  engine::clip::Clip a;
  a.id = 10;
  a.column = 2;
  file.clips.push_back(a);
  file.selected_clip = 99;  // missing: the first clip is selected
  file.bpm_source = engine::BpmSource::Link;
  file.bpm = 133.0f;
  const auto generation = p->project_generation;
  replace_project(*p, file, ProjectIdentity{"/shows/a.qvx"});
  EXPECT_EQ(p->selected_clip_id(), 10u);
  EXPECT_EQ(p->saved_revision, p->project_revision);
  EXPECT_TRUE(p->undo_history->undo_steps().empty());
  EXPECT_EQ(p->project_generation, generation + 1);
  EXPECT_TRUE(p->show.link->is_enabled());
  EXPECT_EQ(p->show.link->snapshot().tempo, 133.0);
  EXPECT_EQ(*p->show.project_path, std::optional<std::string>("/shows/a.qvx"));

  // A save acknowledgement of the previous project changes nothing.
  const auto saved = p->saved_revision;
  p->project_revision += 3;
  handle_control_command(*p, ControlCommand{ControlCommand::ProjectSaved{"/old.qvx", generation, 100, 4}});
  EXPECT_EQ(p->saved_revision, saved);
  EXPECT_EQ(*p->show.project_path, std::optional<std::string>("/shows/a.qvx"));
}

TEST(ProjectReplace, ClipsAreInstalledWithTheirIdentityCountersAndBadOnesLeftOut) {
  PipelineRig rig;
  auto p = rig.build();
  engine::clip::Clip seen = clip_at(1, 0, 0);
  seen.modulation.modulators = {engine::clip::Modulator::new_noise(9)};
  observe_clip(p->clip_identities, seen);  // the show once had modulator 9 in clip 1
  p->undo_notice = UndoNotice{};

  engine::project::ProjectFile file;
  file.clips.push_back(clip_at(1, 0, 0));
  engine::clip::Clip bad = clip_at(2, 0, 1);
  bad.modulation.modulators = {engine::clip::Modulator::new_noise(3), engine::clip::Modulator::new_noise(3)};
  file.clips.push_back(bad);
  file.clips.push_back(clip_at(3, 0, 2));
  LogCapture log;
  replace_project(*p, file, ProjectIdentity{});
  ASSERT_EQ(p->clips.size(), 2u);
  EXPECT_EQ(p->clips[0].id, 1u);
  EXPECT_EQ(p->clips[1].id, 3u);
  EXPECT_GE(p->clips[0].modulation.next_modulator_id, 10u) << "no modulator id is handed out twice";
  EXPECT_EQ(log.count("Rejected clip 2 with invalid modulation identities"), 1u);
  EXPECT_FALSE(p->undo_notice) << "the old project's undo notice is gone";
}

TEST(ProjectSave, SavesAndReloadsThroughTheWorker) {
  PipelineRig rig;
  auto p = rig.build();
  engine::clip::Clip a;
  a.id = 4;
  p->clips.push_back(a);
  p->marks.clips = true;
  (void)p->cues.add_list("Set");
  p->marks.cues = true;
  const auto state = p->build_state();
  const auto path = temp_dir() / "show.qvx";
  ProjectSaveStarter starter;
  auto reply = starter.start(state.project, path, state.project.project_generation);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(await_save_reply(*reply));
  ASSERT_TRUE(eventually([&] { return !starter.in_flight(); }));
  auto loaded = engine::project::load_project(path);
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  const auto& project = loaded->project;
  ASSERT_EQ(project.clips.size(), 1u);
  EXPECT_EQ(project.clips[0].id, 4u);
  ASSERT_TRUE(project.cues);
  EXPECT_EQ(project.cues->lists[0].name, "Set");
}

TEST(ProjectSave, RefusalsAndFailuresAreAnswered) {
  const auto snap = from_project_file(engine::project::ProjectFile{});
  {
    ProjectSaveStarter starter;
    auto reply = starter.start(snap, temp_dir() / "missing" / "show.qvx", snap.project_generation);
    ASSERT_TRUE(reply);
    auto r = await_save_reply(*reply);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::ProjectSaveFailed);
    EXPECT_TRUE(r.error().message.starts_with("failed to save project: "));
    auto stale = starter.start(snap, temp_dir() / "x.qvx", snap.project_generation + 1);
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().message, "failed to save project: project replaced while save was pending");
  }
  {
    // A writer that holds the first save until released: the second is busy.
    auto gate = std::make_shared<std::atomic<bool>>(false);
    ProjectSaveStarter starter(
        [gate](const std::filesystem::path&,
               const engine::project::ProjectFile&) -> std::expected<void, engine::project::ProjectError> {
          while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return {};
        });
    auto first = starter.start(snap, "/tmp/unused.qvx", snap.project_generation);
    ASSERT_TRUE(first);
    auto second = starter.start(snap, "/tmp/unused.qvx", snap.project_generation);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, ErrorCode::ServerBusy);
    EXPECT_EQ(second.error().message, "a project save is already writing");
    // The requester stops waiting: the flag is still released.
    { auto dropped = std::move(*first); }
    gate->store(true);
    EXPECT_TRUE(eventually([&] { return !starter.in_flight(); }));
  }
}

TEST(ProjectSave, AThrowInEncodingIsAnsweredAndTheNextSaveIsAccepted) {
  const auto snap = from_project_file(engine::project::ProjectFile{});
  bool throw_once = true;
  ProjectSaveStarter starter([&throw_once](const std::filesystem::path&, const engine::project::ProjectFile&)
                                 -> std::expected<void, engine::project::ProjectError> {
    if (std::exchange(throw_once, false)) throw std::runtime_error("encoder exploded");
    return {};
  });
  auto first = starter.start(snap, "/tmp/unused.qvx", snap.project_generation);
  ASSERT_TRUE(first);
  auto r = await_save_reply(*first);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "failed to save project: encoder exploded");
  ASSERT_TRUE(eventually([&] { return !starter.in_flight(); }));
  auto second = starter.start(snap, "/tmp/unused.qvx", snap.project_generation);
  ASSERT_TRUE(second);
  EXPECT_TRUE(await_save_reply(*second));
}

}  // namespace project_save_test
