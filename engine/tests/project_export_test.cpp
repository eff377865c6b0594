// The export archive: entries, unique names, rewritten references, the safe
// reading of what a project names, and the policy of API exports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/json/writer.hpp"
#include "engine/project/export.hpp"
#include "engine/project/load.hpp"
#include "engine/project/resource_paths.hpp"
#include "temp_dir.hpp"

namespace project_export_test {

namespace fs = std::filesystem;
using quorvexia::engine::clip::Clip;
using quorvexia::engine::clip::FileSettings;
using quorvexia::engine::project::export_project;
using quorvexia::engine::project::ExportPolicy;
using quorvexia::engine::project::ProjectFile;
using quorvexia::engine::test::TempDir;

struct Entry {
  std::string name;
  std::string content;
  zip_uint32_t mode = 0;
};

std::vector<Entry> entries_of(const fs::path& archive) {
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  EXPECT_NE(za, nullptr);
  std::vector<Entry> out;
  if (!za) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    Entry e;
    e.name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &os, &attributes);
    e.mode = attributes >> 16;
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    if (zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0)) {
      e.content.resize(static_cast<std::size_t>(st.size));
      zip_fread(f, e.content.data(), st.size);
      zip_fclose(f);
    }
    out.push_back(std::move(e));
  }
  zip_close(za);
  return out;
}

std::vector<std::string> names_of(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  for (const Entry& e : entries) names.push_back(e.name);
  return names;
}

Clip file_clip(const std::string& path, std::uint64_t column) {
  Clip c = *Clip::make_default();
  c.column = column;
  c.layer_content_mut()->common_mut().set_file_source(path);
  return c;
}

std::optional<std::string> image_path(const ProjectFile& p, std::size_t clip) {
  const auto* s = p.clips[clip].layers.front().content.common().source.get_if<FileSettings>();
  return s ? s->image_path : std::nullopt;
}

ProjectFile archived_project(const std::vector<Entry>& entries) {
  auto loaded = quorvexia::engine::project::load_project_from_str(entries.at(0).content, std::nullopt);
  EXPECT_TRUE(loaded);
  return loaded ? loaded->project : ProjectFile{};
}

TEST(ProjectExport, AProjectWithoutFilesIsOneEntry) {
  TempDir dir;
  const fs::path target = dir.path() / "out.zip";
  ASSERT_TRUE(export_project(ProjectFile{}, target, "show"));
  const auto entries = entries_of(target);
  ASSERT_EQ(names_of(entries), std::vector<std::string>{"show.quor"});
  EXPECT_EQ(entries[0].mode, 0100644u);
  EXPECT_EQ(entries[0].content.rfind("{\n  \"version\": 34,", 0), 0u);
  ASSERT_TRUE(export_project(ProjectFile{}, target, std::nullopt));
  EXPECT_EQ(names_of(entries_of(target)), std::vector<std::string>{"project.quor"});
}

TEST(ProjectExport, RepeatedNamesGetNumbersThatNeverRepeat) {
  TempDir dir;
  for (const char* sub : {"a", "b", "c", "d"}) fs::create_directory(dir.path() / sub);
  ProjectFile p;
  const std::string files[] = {"a/logo.png", "b/logo.png", "c/logo.png", "a/x.png",
                               "b/x.png",    "c/x_1.png",  "a/README",   "b/README"};
  std::uint64_t column = 0;
  for (const std::string& f : files) {
    dir.write(f, f);
    p.clips.push_back(file_clip((dir.path() / f).string(), column++));
  }
  const fs::path target = dir.path() / "out.zip";
  ASSERT_TRUE(export_project(p, target, "show"));
  const auto entries = entries_of(target);
  EXPECT_EQ(names_of(entries),
            (std::vector<std::string>{"show.quor", "resources/", "resources/logo.png", "resources/logo_1.png",
                                      "resources/logo_2.png", "resources/x.png", "resources/x_1.png",
                                      "resources/x_1_1.png", "resources/README", "resources/README_1"}));
  EXPECT_EQ(entries[1].mode, 040755u);
  EXPECT_EQ(entries[3].content, "b/logo.png");
  const ProjectFile archived = archived_project(entries);
  EXPECT_EQ(image_path(archived, 1), "resources/logo_1.png");
  EXPECT_EQ(image_path(archived, 5), "resources/x_1_1.png");
  EXPECT_EQ(image_path(p, 1), (dir.path() / "b/logo.png").string());  // the project itself is unchanged
}

TEST(ProjectExport, OneFileNamedTwiceIsExportedOnceAndMissingFilesAreLeftOut) {
  TempDir dir;
  dir.write("logo.png", "png");
  fs::create_directories(dir.path() / "seq" / "sub");
  dir.write("seq/f1.svg", "<svg/>");
  dir.write("seq/sub/f2.svg", "<svg/>");
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  ProjectFile p;
  p.clips = {file_clip("logo.png", 0), file_clip((dir.path() / "logo.png").string(), 1),
             file_clip((dir.path() / "gone.png").string(), 2), file_clip((dir.path() / "seq").string(), 3)};
  p.timeline.emplace();
  p.timeline->audio_track.emplace();
  p.timeline->audio_track->clips.resize(1);
  p.timeline->audio_track->clips[0].file_path = "/nowhere/song.wav";
  auto done = export_project(p, "out.zip", std::nullopt);
  fs::current_path(old);
  ASSERT_TRUE(done) << done.error().to_string();
  const auto entries = entries_of(dir.path() / "out.zip");
  const auto names = names_of(entries);
  EXPECT_EQ(std::count(names.begin(), names.end(), "resources/logo.png"), 1);
  for (const char* n :
       {"resources/seq/", "resources/seq/f1.svg", "resources/seq/sub/", "resources/seq/sub/f2.svg"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  const ProjectFile archived = archived_project(entries);
  EXPECT_EQ(image_path(archived, 0), "resources/logo.png");
  EXPECT_EQ(image_path(archived, 1), "resources/logo.png");
  EXPECT_EQ(image_path(archived, 2), std::nullopt);
  EXPECT_EQ(image_path(archived, 3), "resources/seq/");
  EXPECT_EQ(archived.timeline->audio_track->clips[0].file_path, "/nowhere/song.wav");
}

TEST(ProjectExport, FifosDevicesAndLinkLoopsExportWithoutBlocking) {
  TempDir dir;
  const fs::path fifo = dir.path() / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(dir.path() / "loop_b", dir.path() / "loop_a");
  fs::create_symlink(dir.path() / "loop_a", dir.path() / "loop_b");
  fs::create_directory(dir.path() / "seq");
  dir.write("seq/f.svg", "<svg/>");
  const fs::path fifo_in_folder = dir.path() / "seq" / "inner.svg";
  ASSERT_EQ(::mkfifo(fifo_in_folder.c_str(), 0600), 0);
  dir.write("secret.txt", "key");
  fs::create_symlink(dir.path() / "secret.txt", dir.path() / "seq" / "link.svg");
  ProjectFile p;
  p.clips = {file_clip(fifo.string(), 0), file_clip("/dev/zero", 1),
             file_clip((dir.path() / "loop_a").string(), 2), file_clip((dir.path() / "seq").string(), 3)};
  const fs::path target = dir.path() / "out.zip";
  ASSERT_TRUE(export_project(p, target, "show"));
  EXPECT_EQ(names_of(entries_of(target)),
            (std::vector<std::string>{"show.quor", "resources/", "resources/seq/", "resources/seq/f.svg"}));
}

TEST(ProjectExport, AnApiExportReadsOnlyWhatTheReferencesTakeWithinItsBudget) {
  TempDir dir;
  fs::create_directory(dir.path() / "config");
  dir.write("config/prefs.json", "{\"token\": 1}");
  dir.write("notes.png", "not really an image, but named as one");
  dir.write("id_rsa", "key");
  dir.write("media.png", std::string(100, 'x'));
  ProjectFile p;
  p.clips = {file_clip((dir.path() / "config/prefs.json").string(), 0),
             file_clip((dir.path() / "id_rsa").string(), 1),
             file_clip((dir.path() / "media.png").string(), 2)};
  ExportPolicy policy{dir.path() / "config", 1000};
  const fs::path target = dir.path() / "out.zip";
  ASSERT_TRUE(export_project(p, target, std::nullopt, policy));
  EXPECT_EQ(names_of(entries_of(target)),
            (std::vector<std::string>{"project.quor", "resources/", "resources/media.png"}));
  // Without a policy (the GUI's own export) the key file named by a layer goes.
  ASSERT_TRUE(export_project(p, target, std::nullopt));
  EXPECT_EQ(names_of(entries_of(target)).size(), 5u);

  policy.byte_budget = 99;
  auto over = export_project(p, target, std::nullopt, policy);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().to_string(), "IO error: export exceeds 99 bytes");
}

TEST(ProjectExport, FailuresLeaveTheTargetWholeAndNoTemporaryFile) {
  TempDir dir;
  const fs::path target = dir.path() / "out.zip";
  dir.write("out.zip", "old archive");
  quorvexia::engine::AtomicWriteOptions options;
  options.fault = [](quorvexia::engine::AtomicWriteStep step) {
    return step == quorvexia::engine::AtomicWriteStep::Rename ? std::make_error_code(std::errc::io_error)
                                                              : std::error_code{};
  };
  auto failed = export_project(ProjectFile{}, target, std::nullopt, std::nullopt, options);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "IO error: Input/output error");
  const auto bytes = quorvexia::engine::test::read_bytes(target.string());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old archive");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  auto nameless = export_project(ProjectFile{}, dir.path() / "..", std::nullopt);
  ASSERT_FALSE(nameless);
  EXPECT_EQ(nameless.error().to_string(), "IO error: missing file name");
}

TEST(ProjectResources, ReferencesAreListedInOrderAndMappedInPlace) {
  ProjectFile p;
  p.clips = {file_clip("a.png", 0), file_clip("b.png", 1)};
  namespace graph = quorvexia::engine::graph;
  graph::kinds::Text text;
  text.settings.emplace().font_path = "/f/x.ttf";
  graph::NodeGraph effect_graph;
  ASSERT_TRUE(effect_graph.add_node(text, {}));
  quorvexia::engine::fx::EffectInstance effect;
  effect.set_graph(effect_graph);
  p.group_effects[1].effects.push_back(effect);
  p.timeline.emplace();
  p.timeline->audio_track.emplace();
  p.timeline->audio_track->clips.resize(1);
  p.timeline->audio_track->clips[0].file_path = "s.wav";
  EXPECT_EQ(quorvexia::engine::project::project_resource_paths(p),
            (std::vector<std::string>{"a.png", "b.png", "/f/x.ttf", "s.wav"}));
  quorvexia::engine::project::map_project_resource_paths(
      p, [](std::string_view r) -> std::optional<std::string> {
        if (r == "a.png") return "m/a.png";
        return std::nullopt;
      });
  EXPECT_EQ(image_path(p, 0), "m/a.png");
  EXPECT_EQ(image_path(p, 1), std::nullopt);
  const graph::NodeGraph& mapped = p.group_effects[1].effects[0].graph();
  EXPECT_EQ(mapped.nodes()[0].kind.get_if<graph::kinds::Text>()->settings->font_path, std::nullopt);
  EXPECT_EQ(effect.graph().nodes()[0].kind.get_if<graph::kinds::Text>()->settings->font_path, "/f/x.ttf");
  EXPECT_EQ(p.timeline->audio_track->clips[0].file_path, "s.wav");
}

}  // namespace project_export_test
