// Reading project documents: version check, migrations, the typed read and
// the fix-ups after loading.
#include "engine/project/load.hpp"

#include <algorithm>
#include <iterator>

#include "engine/clip/model/clip_ids.hpp"
#include "engine/clip/modulation/routings.hpp"
#include "engine/json/record.hpp"
#include "engine/project/legacy/legacy_load.hpp"
#include "engine/project/migrations/migrate.hpp"
#include "engine/util/log.hpp"
#include "engine/util/utf8.hpp"
#include "engine/util/whole_file.hpp"

namespace quorvexia::engine::project {
namespace {

const log::Logger& project_log() {
  static const auto& logger = log::get("quorvexia_engine::project");
  return logger;
}

std::string parse_text(const json::Error& error, std::string_view text) {
  const std::string message = error.with_position(text);
  return error.path == "." ? message : error.path + ": " + message;
}

std::optional<std::uint64_t> project_version(const json::Value& doc) {
  const json::Value* version = doc.is_object() ? doc.find("version") : nullptr;
  if (!version || version->big_integer) return std::nullopt;
  if (const auto* n = std::get_if<std::uint64_t>(&version->data)) return *n;
  return std::nullopt;
}

std::uint64_t largest_column(std::span<const clip::Clip> clips) {
  std::uint64_t most = 0;
  for (const clip::Clip& c : clips) most = std::max(most, c.column);
  return most;
}

}  // namespace

std::expected<LoadResult, ProjectError> load_project_from_str(
    std::string_view text, const std::optional<std::filesystem::path>& base) {
  if (trim_unicode_whitespace(text).empty()) return std::unexpected(ProjectError{ProjectError::EmptyFile{}});
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(ProjectError{ProjectError::Parse{parsed.error().message}});
  json::Value doc = std::move(*parsed);
  const bool had_max_columns = doc.is_object() && doc.find("max_columns") != nullptr;
  const std::optional<std::uint64_t> version = project_version(doc);

  if (!version) {
    project_log().info("No version field, converting legacy project");
    auto project = legacy::load_legacy_project(text);
    if (!project) return std::unexpected(std::move(project.error()));
    if (base) resolve_project_paths(*project, *base);
    return LoadResult{std::move(*project), true};
  }

  if (*version > kCurrentProjectVersion)
    return std::unexpected(ProjectError{ProjectError::TooNew{*version, kCurrentProjectVersion}});
  auto migrated = migrate(std::move(doc), static_cast<std::uint32_t>(*version));
  if (!migrated) return std::unexpected(std::move(migrated.error()));

  json::Reader reader(json::Source::Buffered);
  ProjectFile project;
  if (auto read = read_json(reader, *migrated, project); !read)
    return std::unexpected(ProjectError{ProjectError::Parse{parse_text(read.error(), text)}});

  // A cue list or cue that cannot be given an id would collide with the
  // next one made: such a file is refused.
  if (project.cues) {
    if (auto numbered = project.cues->fixup_legacy_ids(); !numbered)
      return std::unexpected(
          ProjectError{ProjectError::Parse{"cues: " + std::string(message(numbered.error()))}});
  }
  normalize_loaded_max_columns(project, had_max_columns);
  if (base) resolve_project_paths(project, *base);
  fix_routing_layer_ids(project.clips);
  project_log().info("Loaded v2 project (version {} → {}) with {} clips", *version, kCurrentProjectVersion,
                     project.clips.size());
  return LoadResult{std::move(project), false};
}

std::expected<LoadResult, ProjectError> load_project(const std::filesystem::path& path) {
  // A remembered path that names a device or a FIFO must neither exhaust
  // memory nor hang the start.
  auto read = read_whole_file(path, kProjectFileLimit);
  if (!read) return std::unexpected(ProjectError{ProjectError::Io{read.error().message(path)}});
  const std::string text = std::move(*read);
  if (!json::is_valid_utf8(text))
    return std::unexpected(ProjectError{ProjectError::Io{"stream did not contain valid UTF-8"}});
  if (trim_unicode_whitespace(text).empty())
    return std::unexpected(ProjectError{ProjectError::EmptyFile{path.string()}});
  return load_project_from_str(text, path.parent_path());
}

std::expected<LoadedProject, ProjectError> load_project_to_loaded(const std::filesystem::path& path) {
  auto loaded = load_project(path);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return LoadedProject::from_project(std::move(loaded->project), loaded->imported_legacy);
}

std::expected<LoadedProject, ProjectError> load_project_from_str_to_loaded(
    std::string_view text, const std::optional<std::filesystem::path>& base) {
  auto loaded = load_project_from_str(text, base);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return LoadedProject::from_project(std::move(loaded->project), loaded->imported_legacy);
}

LoadedProject LoadedProject::from_project(ProjectFile project, bool imported_legacy) {
  clip::init_clip_id_counter(project.clips);
  LoadedProject loaded;
  const clip::Clip* picked = project.clips.empty() ? nullptr : &project.clips.front();
  if (project.selected_clip) {
    const auto named = std::ranges::find(project.clips, *project.selected_clip, &clip::Clip::id);
    if (named != project.clips.end()) picked = &*named;
  }
  if (picked) loaded.selected_clip = *picked;
  loaded.bpm_source = project.bpm_source != BpmSource::Internal ? project.bpm_source
                      : project.link_enabled                    ? BpmSource::Link
                                                                : BpmSource::Internal;
  loaded.imported_legacy = imported_legacy;
  loaded.project = std::move(project);
  return loaded;
}

ProjectFile LoadedProject::replace_payload() const {
  ProjectFile payload = project;
  payload.selected_clip = selected_clip ? std::optional<std::uint64_t>(selected_clip->id) : std::nullopt;
  payload.bpm_source = bpm_source;
  payload.link_enabled = false;
  return payload;
}

std::string resolve_path(std::string_view path, const std::filesystem::path& base) {
  const std::filesystem::path p{std::string(path)};
  if (p.is_absolute()) return std::string(path);
  return json::replace_invalid_utf8((base / p).string());
}

void resolve_project_paths(ProjectFile& project, const std::filesystem::path& base) {
  for (clip::Clip& c : project.clips) {
    for (clip::Layer& layer : c.layers.make_mut()) {
      auto* simple = std::get_if<clip::SimpleLayerCommon>(&layer.content.variant());
      if (!simple) continue;
      if (auto* file = simple->source.get_if<clip::FileSettings>(); file && file->image_path)
        file->image_path = resolve_path(*file->image_path, base);
      if (auto* text = simple->source.get_if<clip::TextSettings>(); text && text->font_path)
        text->font_path = resolve_path(*text->font_path, base);
    }
  }
  if (project.timeline && project.timeline->audio_track) {
    for (AudioClip& audio : project.timeline->audio_track->clips)
      audio.file_path = resolve_path(audio.file_path, base);
  }
}

void normalize_loaded_max_columns(ProjectFile& project, bool had_max_columns) {
  if (had_max_columns) {
    if (const auto* limit = std::get_if<MaxColumns::Limit>(&project.max_columns.value))
      clip::redistribute_clips(project.clips, std::max<std::uint64_t>(limit->count, MaxColumns::kMinColumns));
    return;
  }
  if (project.clips.empty()) return;
  const std::uint64_t needed = largest_column(project.clips) + 1;
  const auto* limit = std::get_if<MaxColumns::Limit>(&project.max_columns.value);
  if (!limit || limit->count >= needed) return;
  for (std::uint64_t width : {8u, 12u, 16u, 20u, 24u, 32u}) {
    if (width >= needed) {
      project.max_columns = MaxColumns::limit(width);
      return;
    }
  }
  project.max_columns = MaxColumns::unlimited();
}

void fix_routing_layer_ids(std::span<clip::Clip> clips) {
  for (clip::Clip& c : clips) {
    const std::optional<std::uint64_t> first =
        c.layers.empty() ? std::nullopt : std::optional<std::uint64_t>(c.layers.front().id);
    auto& routings = c.modulation.routings;
    for (clip::ModulationRouting& routing : routings)
      if (!routing.layer_id && !routing.target.owner.is_modulator()) routing.layer_id = first;
    clip::keep_last_per_slot(routings);
  }
}

}  // namespace quorvexia::engine::project
