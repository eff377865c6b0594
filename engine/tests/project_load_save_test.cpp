// Loading project text and files, the fix-ups after loading, and the atomic
// save with failures injected at each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "engine/clip/model/clip_ids.hpp"
#include "engine/json/record.hpp"
#include "engine/project/load.hpp"
#include "engine/project/save.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"

namespace project_load_save_test {

namespace fs = std::filesystem;
using quorvexia::engine::AtomicWriteOptions;
using quorvexia::engine::AtomicWriteStep;
using quorvexia::engine::MaxColumns;
using quorvexia::engine::clip::Clip;
using quorvexia::engine::clip::ModulationRouting;
using quorvexia::engine::clip::OwnerKind;
using quorvexia::engine::clip::ParameterOwner;
using quorvexia::engine::clip::ParameterType;
using quorvexia::engine::log::Level;
using quorvexia::engine::project::fix_routing_layer_ids;
using quorvexia::engine::project::load_project;
using quorvexia::engine::project::load_project_from_str;
using quorvexia::engine::project::load_project_to_loaded;
using quorvexia::engine::project::LoadedProject;
using quorvexia::engine::project::ProjectFile;
using quorvexia::engine::project::resolve_path;
using quorvexia::engine::project::save_project;
using quorvexia::engine::test::LogCapture;
using quorvexia::engine::test::TempDir;

std::string error_text(std::string_view text) {
  auto r = load_project_from_str(text, std::nullopt);
  return r ? std::string("loaded") : r.error().to_string();
}

std::string read_file(const fs::path& p) {
  const auto bytes = quorvexia::engine::test::read_bytes(p.string());
  return {bytes.begin(), bytes.end()};
}

Clip clip_at(std::uint64_t column, std::uint64_t row = 0) {
  Clip c = *Clip::make_default();
  c.column = column;
  c.row = row;
  return c;
}

TEST(ProjectLoad, VersionDecidesTheBranch) {
  EXPECT_EQ(error_text(R"({"version": 35, "clips": []})"),
            "This project file requires a newer version of Quorvexia (file version 35, this app supports up "
            "to 34). "
            "Please update Quorvexia to open it.");
  EXPECT_EQ(error_text(R"({"version": 34, "clips": []})"), "loaded");
  for (std::string_view version : {R"("34")", "34.0", "-1", "null"}) {
    LogCapture logs;
    // Legacy clips are read by their own rules: a current clip is refused.
    const std::string text =
        std::string(R"({"clips": [{"id": 1}], "version": )") + std::string(version) + "}";
    EXPECT_EQ(error_text(text).rfind("Failed to parse project: clips[0]: missing field `lineNumPoints`", 0),
              0u)
        << version;
    EXPECT_TRUE(logs.contains(Level::Info, "No version field, converting legacy project")) << version;
  }
}

TEST(ProjectLoad, EmptyTextAndFilesAreRefusedByName) {
  const std::string unnamed =
      "The project file is empty. It may not have been saved correctly; restore it from a backup.";
  EXPECT_EQ(error_text(""), unnamed);
  EXPECT_EQ(error_text(" \n\t\u00a0 "), unnamed);
  TempDir dir;
  const std::string path = dir.write("show.quor", "");
  auto r = load_project(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(),
            "The project file \"" + path +
                "\" is empty. It may not have been saved correctly; restore it from a backup.");
  auto missing = load_project(dir.file("none.quor"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "IO error: No such file or directory");
}

TEST(ProjectLoad, AMissingColumnLimitIsWidenedToFitTheClips) {
  struct Case {
    std::uint64_t column;
    MaxColumns expected;
  };
  const Case cases[] = {{15, MaxColumns{}},
                        {17, MaxColumns::limit(20)},
                        {31, MaxColumns::limit(32)},
                        {40, MaxColumns::unlimited()}};
  for (const Case& c : cases) {
    ProjectFile p;
    p.clips.push_back(clip_at(c.column));
    quorvexia::engine::project::normalize_loaded_max_columns(p, false);
    EXPECT_EQ(p.max_columns, c.expected) << c.column;
    EXPECT_EQ(p.clips[0].column, c.column);
  }
}

TEST(ProjectLoad, AStoredColumnLimitMovesClipsInsideIt) {
  ProjectFile p;
  p.max_columns = MaxColumns::limit(4);
  p.clips = {clip_at(0), clip_at(6)};
  quorvexia::engine::project::normalize_loaded_max_columns(p, true);
  EXPECT_LT(p.clips[1].column, 4u);
  EXPECT_EQ(p.max_columns, MaxColumns::limit(4));

  ProjectFile one;
  one.max_columns = MaxColumns::limit(1);
  one.clips = {clip_at(0), clip_at(1), clip_at(5)};
  quorvexia::engine::project::normalize_loaded_max_columns(one, true);
  EXPECT_EQ(one.clips[1].column, 1u);  // moved as for a limit of 2
  EXPECT_LT(one.clips[2].column, 2u);
  EXPECT_EQ(one.max_columns, MaxColumns::limit(1));
}

TEST(ProjectLoad, RoutingsWithoutALayerGetTheFirstLayer) {
  Clip c = clip_at(0);
  const std::uint64_t first = c.layers.front().id;
  const auto owner = ParameterOwner::of(OwnerKind::Color);
  const auto modulator = ParameterOwner::modulator(quorvexia::engine::clip::ModulatorType::Oscillator, 1);
  c.modulation.routings = {
      ModulationRouting{1, 0, {owner, ParameterType::ColorHue}, std::nullopt, 1.0f, false, std::nullopt},
      ModulationRouting{2, 0, {modulator, ParameterType::OscCycles}, std::nullopt, 1.0f, false, std::nullopt},
      ModulationRouting{3, 0, {owner, ParameterType::ColorHue}, first, 0.5f, false, std::nullopt}};
  std::vector<Clip> clips{c};
  fix_routing_layer_ids(clips);
  auto& routings = clips[0].modulation.routings;
  ASSERT_EQ(routings.size(), 2u);  // the first now shares its slot with the third, which wins
  EXPECT_EQ(routings[0].id, 2u);
  EXPECT_FALSE(routings[0].layer_id);
  EXPECT_EQ(routings[1].id, 3u);
}

TEST(ProjectLoad, TheSelectionFallsBackToTheFirstClipAndIdsMovePastTheLoadedOnes) {
  ProjectFile p;
  p.clips = {clip_at(0), clip_at(1)};
  p.clips[1].id = 900000;
  p.selected_clip = 12345678;
  const LoadedProject loaded = LoadedProject::from_project(p, false);
  ASSERT_TRUE(loaded.selected_clip);
  EXPECT_EQ(loaded.selected_clip->id, p.clips[0].id);
  EXPECT_EQ(loaded.replace_payload().selected_clip, p.clips[0].id);
  EXPECT_GT(quorvexia::engine::clip::peek_next_clip_id(), 900000u);

  p.selected_clip = 900000;
  EXPECT_EQ(LoadedProject::from_project(p, false).selected_clip->id, 900000u);
  EXPECT_FALSE(LoadedProject::from_project(ProjectFile{}, false).selected_clip);
}

TEST(ProjectLoad, RelativeMediaPathsResolveAgainstTheProjectFolder) {
  EXPECT_EQ(resolve_path("/abs/a.png", "/shows"), "/abs/a.png");
  EXPECT_EQ(resolve_path("media/a.png", "/shows"), "/shows/media/a.png");
  EXPECT_EQ(resolve_path("../a.png", "/shows"), "/shows/../a.png");

  TempDir dir;
  ProjectFile p;
  Clip c = clip_at(0);
  c.layer_content_mut()->common_mut().set_file_source("media/logo.png");
  p.clips.push_back(c);
  p.timeline.emplace();
  p.timeline->audio_track.emplace();
  p.timeline->audio_track->clips.resize(1);
  p.timeline->audio_track->clips[0].file_path = "song.wav";
  const fs::path file = dir.path() / "show.quor";
  ASSERT_TRUE(save_project(file, p));
  auto loaded = load_project_to_loaded(file);
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  const auto* settings = loaded->project.clips[0]
                             .layers.front()
                             .content.common()
                             .source.get_if<quorvexia::engine::clip::FileSettings>();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->image_path, (dir.path() / "media/logo.png").string());
  EXPECT_EQ(loaded->project.timeline->audio_track->clips[0].file_path, (dir.path() / "song.wav").string());
  EXPECT_FALSE(loaded->imported_legacy);
}

// The layer content reader buffers its keys: a mask mode stored as its index
// loads, and is written back by name.
TEST(ProjectLoad, AMaskModeStoredAsItsIndexLoadsAndIsWrittenByName) {
  ProjectFile p;
  Clip c = clip_at(0);
  c.layers = quorvexia::engine::clip::LayerList({*quorvexia::engine::clip::Layer::new_mask("M")});
  p.clips.push_back(c);
  const std::string text = quorvexia::engine::json::to_json_text(p);
  const std::string stored = R"("mask_mode":"KeepInside")";
  const auto at = text.find(stored);
  ASSERT_NE(at, std::string::npos) << text;
  const auto with_mode = [&](std::string_view mode) {
    return std::string(text).replace(at, stored.size(), R"("mask_mode":)" + std::string(mode));
  };

  auto loaded = load_project_from_str(with_mode("1"), std::nullopt);
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  const auto* mask =
      std::get_if<quorvexia::engine::clip::MaskLayer>(&loaded->project.clips[0].layers.front().content.variant());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->mask_mode, quorvexia::engine::clip::MaskMode::KeepOutside);
  TempDir dir;
  const fs::path file = dir.path() / "show.quor";
  ASSERT_TRUE(save_project(file, loaded->project));
  EXPECT_NE(read_file(file).find(R"("mask_mode": "KeepOutside")"), std::string::npos) << read_file(file);

  EXPECT_EQ(error_text(with_mode("2")).rfind("Failed to parse project: clips[0].layers[0].content.mask_mode: "
                                             "invalid value: integer `2`, expected variant index 0 <= i < 2",
                                             0),
            0u)
      << error_text(with_mode("2"));
}

TEST(ProjectLoad, ACueListThatCannotBeNumberedRefusesTheFile) {
  ProjectFile p;
  p.cues.emplace();
  p.cues->lists.resize(2);
  p.cues->lists[0].id = std::numeric_limits<std::uint64_t>::max();
  const std::string text = quorvexia::engine::json::to_json_text(p);
  EXPECT_EQ(error_text(text), "Failed to parse project: cues: no cue list id is left in this show");
  EXPECT_FALSE(quorvexia::engine::project::encode_project(p));  // never saved either

  p.cues->lists[0].id = 0;
  auto numbered = load_project_from_str(quorvexia::engine::json::to_json_text(p), std::nullopt);
  ASSERT_TRUE(numbered);
  EXPECT_EQ(numbered->project.cues->lists[0].id, 1u);
  EXPECT_EQ(numbered->project.cues->lists[1].id, 2u);
}

TEST(ProjectSave, WritesTheDocumentAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir.path() / "show.quor";
  ASSERT_TRUE(save_project(file, ProjectFile{}));
  const std::string text = read_file(file);
  EXPECT_EQ(text.rfind("{\n  \"version\": 34,", 0), 0u);
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ProjectSave, APathWithoutAFileNameIsRefused) {
  TempDir dir;
  for (const fs::path& bad : {dir.path() / "sub" / "..", fs::path("/")}) {
    auto r = save_project(bad, ProjectFile{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "IO error: missing file name");
  }
}

TEST(ProjectSave, AFailureAtAnyStepLeavesTheOldFileWholeAndNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir.path() / "show.quor";
  ProjectFile old;
  old.bpm = 90.0f;
  ASSERT_TRUE(save_project(file, old));
  const std::string before = read_file(file);
  for (AtomicWriteStep step :
       {AtomicWriteStep::Create, AtomicWriteStep::Write, AtomicWriteStep::Flush, AtomicWriteStep::Rename}) {
    AtomicWriteOptions options;
    options.fault = [step](AtomicWriteStep at) {
      return at == step ? std::make_error_code(std::errc::io_error) : std::error_code{};
    };
    auto r = save_project(file, ProjectFile{}, options);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "IO error: Input/output error");
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << static_cast<int>(step);
  }
  auto missing_folder = save_project(dir.path() / "no" / "show.quor", ProjectFile{});
  ASSERT_FALSE(missing_folder);
  EXPECT_EQ(missing_folder.error().to_string(), "IO error: No such file or directory");
}

}  // namespace project_load_save_test
