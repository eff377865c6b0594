// The start-up project: which project the program starts with, what it
// reports, and the command-line media placed into it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/startup/startup_project.hpp"
#include "engine/clip/model/clip_ids.hpp"
#include "engine/clip/simple_layer.hpp"
#include "engine/project/save.hpp"
#include "log_capture.hpp"
#include "telemetry/analytics.hpp"
#include "telemetry/tests/recording_telemetry.hpp"
#include "temp_dir.hpp"

namespace startup_project_test {

using quorvexia::app::startup::is_project_path;
using quorvexia::app::startup::ProjectOutcome;
using quorvexia::app::startup::StartupOutcome;
using quorvexia::app::startup::StartupProject;
using quorvexia::engine::clip::Clip;
using quorvexia::engine::log::Level;
using quorvexia::engine::project::ProjectFile;
using quorvexia::engine::test::LogCapture;
using quorvexia::engine::test::TempDir;
using quorvexia::telemetry::test::RecordedEvent;
using quorvexia::telemetry::test::RecordingTelemetry;
namespace analytics = quorvexia::telemetry::analytics;
namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// Usage events reach the recorder for the life of this object.
class UsageEvents {
 public:
  UsageEvents() {
    analytics::install(&recorder_);
    analytics::set_product_analytics_enabled(true);
  }
  ~UsageEvents() {
    analytics::set_product_analytics_enabled(false);
    analytics::install(nullptr);
  }
  std::vector<RecordedEvent> events() const { return recorder_.events(); }

 private:
  RecordingTelemetry recorder_;
};

Clip clip_at(std::uint64_t id, std::uint64_t column, std::uint64_t row) {
  Clip clip = *Clip::make_default();
  clip.id = id;
  clip.column = column;
  clip.row = row;
  return clip;
}

// A saved project whose clips have the given (id, column, row).
void write_project(const fs::path& path, std::initializer_list<std::array<std::uint64_t, 3>> clips) {
  ProjectFile project;
  for (const auto& [id, column, row] : clips) project.clips.push_back(clip_at(id, column, row));
  ASSERT_TRUE(quorvexia::engine::project::save_project(path, project).has_value());
}

void write_text(const fs::path& path, std::string_view text) { std::ofstream(path) << text; }

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const Clip* clip_in(const ProjectFile& project, std::uint64_t column, std::uint64_t row) {
  const auto it =
      std::ranges::find_if(project.clips, [&](const Clip& c) { return c.column == column && c.row == row; });
  return it == project.clips.end() ? nullptr : &*it;
}

std::optional<std::string> file_source(const Clip& clip) {
  const auto* file =
      clip.layers.front().content.common().source.get_if<quorvexia::engine::clip::FileSettings>();
  return file ? file->image_path : std::nullopt;
}

// The default project: exactly one clip, in column 0 of row 0, selected.
void expect_default_project(const ProjectFile& project) {
  ASSERT_EQ(project.clips.size(), 1u);
  EXPECT_EQ(project.clips[0].column, 0u);
  EXPECT_EQ(project.clips[0].row, 0u);
  EXPECT_EQ(project.selected_clip, project.clips[0].id);
}

TEST(StartupProject, ProjectPathsAreTheQuorExtensionInAnyAsciiCase) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"x.quor", true},   {"x.QUOR", true},      {"/a/b/x.Quor", true}, {"a.b.quor", true},
      {"x.quor2", false}, {"x.qor", false},      {"x", false},          {"quor", false},
      {".quor", false},   {"x.quor.png", false}, {"x.png", false},      {"dir.quor/x.svg", false},
  };
  for (const auto& [path, project] : cases) EXPECT_EQ(is_project_path(path), project) << path;
}

TEST(StartupProject, NothingAskedForGivesTheDefaultProjectWithANewClipEachTime) {
  const StartupProject first = StartupProject::select({}, std::nullopt);
  expect_default_project(first.project);
  EXPECT_EQ(first.outcome, ProjectOutcome::None);
  EXPECT_EQ(first.report, quorvexia::app::startup::StartupReport{});
  EXPECT_FALSE(first.identity.path);
  EXPECT_FALSE(first.converted_source);

  const StartupProject second = StartupProject::select({}, std::nullopt);
  EXPECT_NE(second.project.clips[0].id, first.project.clips[0].id);
}

TEST(StartupProject, TheFirstProjectOnTheCommandLineWinsOverTheOthersAndTheLastProject) {
  TempDir dir;
  const fs::path a = dir.path() / "a.quor";
  const fs::path last = dir.path() / "last.quor";
  write_project(a, {{4000, 3, 2}});
  write_project(last, {{5000, 0, 0}});
  LogCapture logs;
  const StartupProject s = StartupProject::select(Paths{a, "b.QUOR"}, last);
  EXPECT_TRUE(logs.contains(Level::Warn, "Opening one project at a time; ignoring \"b.QUOR\""));
  EXPECT_TRUE(logs.contains(Level::Info, "Loaded last project: \"" + a.string() + "\""));
  EXPECT_EQ(s.outcome, ProjectOutcome::Loaded);
  EXPECT_EQ(s.report.outcome, StartupOutcome::Loaded);
  EXPECT_EQ(s.report.requested_path, a);
  EXPECT_FALSE(s.report.error);
  EXPECT_EQ(s.identity.path, a.string());
  ASSERT_EQ(s.project.clips.size(), 1u);
  EXPECT_EQ(s.project.clips[0].id, 4000u);
}

TEST(StartupProject, AMissingLastProjectFallsBackWithoutAUsageEvent) {
  TempDir dir;
  const fs::path gone = dir.path() / "gone.quor";
  UsageEvents usage;
  LogCapture logs;
  const StartupProject s = StartupProject::select({}, gone);
  EXPECT_EQ(s.outcome, ProjectOutcome::Failed);
  EXPECT_EQ(s.report.outcome, StartupOutcome::Fallback);
  EXPECT_EQ(s.report.requested_path, gone);
  EXPECT_EQ(s.report.error, "Project file not found: " + gone.string());
  EXPECT_TRUE(logs.contains(Level::Info, "Last project file not found: \"" + gone.string() + "\""));
  EXPECT_FALSE(s.identity.path);
  expect_default_project(s.project);
  EXPECT_TRUE(usage.events().empty());
  EXPECT_FALSE(fs::exists(gone));
}

TEST(StartupProject, AFileThatDoesNotLoadFallsBackWithItsErrorAndOneUsageEvent) {
  TempDir dir;
  const fs::path broken = dir.path() / "broken.quor";
  const std::string text = R"({"version": 34, "clips": [)";
  write_text(broken, text);
  UsageEvents usage;
  LogCapture logs;
  const StartupProject s = StartupProject::select(Paths{broken}, std::nullopt);
  EXPECT_EQ(s.outcome, ProjectOutcome::Failed);
  EXPECT_EQ(s.report.outcome, StartupOutcome::Fallback);
  ASSERT_TRUE(s.report.error);
  EXPECT_TRUE(s.report.error->starts_with("Failed to parse project: ")) << *s.report.error;
  EXPECT_TRUE(logs.contains(Level::Warn,
                            "Failed to load last project \"" + broken.string() + "\": " + *s.report.error));
  EXPECT_EQ(usage.events(),
            (std::vector<RecordedEvent>{
                {"error", {{"error_type", "project_load_failed"}, {"message", *s.report.error}}}}));
  expect_default_project(s.project);
  EXPECT_EQ(read_text(broken), text);  // a failed start leaves the file alone
}

TEST(StartupProject, MediaFilesReplaceRowZeroCellsAndNeverReuseAnId) {
  TempDir dir;
  const fs::path show = dir.path() / "show.quor";
  // Ids far above anything drawn so far: new clips must go past them.
  const std::uint64_t base = quorvexia::engine::clip::peek_next_clip_id() + 1000;
  write_project(show, {{base, 0, 0}, {base + 1, 1, 0}, {base + 2, 2, 0}, {base + 3, 0, 1}});
  LogCapture logs;
  const StartupProject s = StartupProject::select(Paths{show, "logo.png", "intro.svg"}, std::nullopt);
  EXPECT_TRUE(logs.contains(Level::Info, "Opening 2 media file(s) from command line"));
  EXPECT_EQ(s.outcome, ProjectOutcome::Loaded);
  ASSERT_EQ(s.project.clips.size(), 4u);
  const Clip* logo = clip_in(s.project, 0, 0);
  const Clip* intro = clip_in(s.project, 1, 0);
  ASSERT_TRUE(logo && intro);
  EXPECT_EQ(file_source(*logo), "logo.png");
  EXPECT_EQ(file_source(*intro), "intro.svg");
  EXPECT_GT(logo->id, base + 3);
  EXPECT_GT(intro->id, base + 3);
  EXPECT_EQ(s.project.selected_clip, logo->id);
  EXPECT_EQ(clip_in(s.project, 2, 0)->id, base + 2);
  EXPECT_EQ(clip_in(s.project, 0, 1)->id, base + 3);
}

TEST(StartupProject, MediaAloneReplaceTheDefaultClip) {
  const StartupProject s = StartupProject::select(Paths{"/clips/beam.ild"}, std::nullopt);
  EXPECT_EQ(s.outcome, ProjectOutcome::None);
  ASSERT_EQ(s.project.clips.size(), 1u);
  EXPECT_EQ(file_source(s.project.clips[0]), "/clips/beam.ild");
  EXPECT_EQ(s.project.selected_clip, s.project.clips[0].id);
}

TEST(StartupProject, ALegacyFileIsConvertedAndHandedOnAsImported) {
  TempDir dir;
  const fs::path old = dir.path() / "old.quor";
  write_text(old, R"({"clips": []})");
  const StartupProject s = StartupProject::select({}, old);
  EXPECT_EQ(s.outcome, ProjectOutcome::Loaded);
  EXPECT_EQ(s.converted_source, old);
  EXPECT_FALSE(s.identity.path);  // never saved over, never remembered as the last project
  EXPECT_TRUE(s.loaded().imported_legacy);

  const fs::path current = dir.path() / "current.quor";
  write_project(current, {{7, 0, 0}});
  const StartupProject c = StartupProject::select({}, current);
  const auto loaded = c.loaded();
  EXPECT_FALSE(loaded.imported_legacy);
  ASSERT_TRUE(loaded.selected_clip);
  EXPECT_EQ(loaded.selected_clip->id, 7u);
  EXPECT_EQ(c.loaded().project.clips.size(), 1u);  // asked again: the same project
}

}  // namespace startup_project_test
