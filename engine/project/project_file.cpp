// The project record's defaults and its JSON form.
#include "engine/project/project_file.hpp"

#include <charconv>

#include "engine/json/record.hpp"

namespace quorvexia::engine::project {

ProjectFile::ProjectFile() = default;
ProjectFile::ProjectFile(const ProjectFile&) = default;
ProjectFile::ProjectFile(ProjectFile&&) noexcept = default;
ProjectFile& ProjectFile::operator=(const ProjectFile&) = default;
ProjectFile& ProjectFile::operator=(ProjectFile&&) noexcept = default;
ProjectFile::~ProjectFile() = default;

bool is_empty_group_effects(const fx::GroupEffects& group_effects) {
  for (const auto& [id, chain] : group_effects)
    if (!chain.effects.empty() || !chain.removed_default_effect_presets.empty()) return false;
  return true;
}

bool is_empty_group_dmx_patches(const std::map<std::uint32_t, OgDmxConfig>& patches) {
  for (const auto& [id, config] : patches)
    if (!config.is_empty()) return false;
  return true;
}

namespace {

// Objects keyed by an output-group id written in decimal.
template <class T>
json::Status read_group_map(json::Reader& r, json::Node v, std::map<std::uint32_t, T>& out) {
  QV_JSON_TRY(json::expect_map(r, v));
  out.clear();
  for (const json::NodeMember& m : v.members()) {
    std::uint32_t id = 0;
    const char* end = m.key.data() + m.key.size();
    const auto [ptr, ec] = std::from_chars(m.key.data(), end, id);
    if (m.key.empty() || ec != std::errc{} || ptr != end)
      return r.fail(v, json::invalid_value(json::describe_string(m.key), "a decimal output-group id"));
    QV_JSON_TRY(json::refuse_repeated_key(r, v, m.key, out.contains(id)));
    json::PathScope scope(r, std::string_view(m.key));
    T item{};
    QV_JSON_TRY(read_json(r, m.value, item));
    out.insert_or_assign(id, std::move(item));
  }
  return {};
}

template <class T>
void write_group_map(json::Writer& w, const std::map<std::uint32_t, T>& map) {
  w.begin_object();
  for (const auto& [id, item] : map) {
    w.key(std::to_string(id));
    write_json(w, item);
  }
  w.end_object();
}

using P = ProjectFile;
const auto kProjectFile = json::record<P>(
    "ProjectFile", json::field("version", &P::version).skip_if(json::is_none<std::uint32_t>),
    json::field("clips", &P::clips).required(),
    json::field("group_effects", &P::group_effects)
        .read_with(read_group_map<fx::EffectChain>)
        .write_with(write_group_map<fx::EffectChain>)
        .skip_if(is_empty_group_effects),
    json::field("group_dmx_patches", &P::group_dmx_patches)
        .read_with(read_group_map<OgDmxConfig>)
        .write_with(write_group_map<OgDmxConfig>)
        .skip_if(is_empty_group_dmx_patches),
    json::field("cues", &P::cues).skip_if(json::is_none<CueState>),
    json::field("timeline", &P::timeline).skip_if(json::is_none<TimelineState>), json::field("bpm", &P::bpm),
    json::field("speed_multiplier", &P::speed_multiplier), json::field("bpm_source", &P::bpm_source),
    json::field("link_enabled", &P::link_enabled).skip_if([](const bool&) { return true; }),
    json::field("selected_clip", &P::selected_clip).skip_if(json::is_none<std::uint64_t>),
    json::field("custom_colors", &P::custom_colors).skip_if(json::is_none<std::vector<Rgb8>>),
    json::field("beam_view", &P::beam_view).skip_if(json::is_none<BeamViewConfig>),
    json::field("max_columns", &P::max_columns).skip_if([](const MaxColumns& m) { return m.is_default(); }),
    json::field("master_dmx_patch", &P::master_dmx_patch).skip_if([](const MasterDmxPatch& m) {
      return m.is_default();
    }));

}  // namespace

QV_JSON_DEFINE(ProjectFile, kProjectFile);

}  // namespace quorvexia::engine::project
