// Building and reading the laser configuration export.
#include "runtime/laser_config_export.hpp"

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "engine/laser/raster/raster_output_style.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;

namespace {

// The reading form: every key may be missing.
struct LaserConfigExportData {
  std::uint32_t version = 0;
  std::vector<output_group::OutputGroup> output_groups;
  std::vector<engine::laser::Laser> lasers;
  std::vector<engine::laser_profile::LaserProfile> laser_profiles;
};

const auto kExportData = json::record<LaserConfigExportData>(
    "LaserConfigExportData", json::field("version", &LaserConfigExportData::version),
    json::field("output_groups", &LaserConfigExportData::output_groups),
    json::field("lasers", &LaserConfigExportData::lasers),
    json::field("laser_profiles", &LaserConfigExportData::laser_profiles));

const auto kExport =
    json::record<LaserConfigExport>("LaserConfigExport", json::field("version", &LaserConfigExport::version),
                                    json::field("output_groups", &LaserConfigExport::output_groups),
                                    json::field("lasers", &LaserConfigExport::lasers),
                                    json::field("laser_profiles", &LaserConfigExport::laser_profiles));

json::Status read_json(json::Reader& r, json::Node v, LaserConfigExportData& out) {
  return json::read_record(r, v, out, kExportData);
}

// A version written as an integer of at least 2 needs no migration.
bool current_version(const json::Value& document) {
  const json::Value* version = document.find("version");
  if (!version) return false;
  if (const auto* i = std::get_if<std::int64_t>(&version->data)) return *i >= 2;
  if (const auto* u = std::get_if<std::uint64_t>(&version->data)) return *u >= 2;
  return false;
}

void set_version_2(json::Value& document) {
  auto& members = std::get<json::Object>(document.data);
  std::erase_if(members, [](const json::Member& m) { return m.key == "version"; });
  members.push_back(json::Member{"version", json::Value{std::int64_t{kLaserConfigExportVersion}}});
}

}  // namespace

std::expected<LaserConfigExport, json::Error> LaserConfigExport::deserialize(json::Value document) {
  if (std::holds_alternative<json::Null>(document.data)) document.data = json::Object{};
  if (document.is_object() && !current_version(document)) {
    engine::laser::migrate_legacy_raster_output_styles(document);
    set_version_2(document);
  }
  // An over-long array form names "fewer elements in array", as a parsed
  // value tree does.
  json::Reader reader(json::Source::Buffered);
  reader.set_fewer_elements_message(true);
  LaserConfigExportData data;
  if (auto read = read_json(reader, document, data); !read) return std::unexpected(read.error());
  LaserConfigExport out;
  out.version = data.version;
  out.output_groups = std::move(data.output_groups);
  out.lasers = std::move(data.lasers);
  out.laser_profiles = std::move(data.laser_profiles);
  for (auto& laser : out.lasers) laser.raster_output_style = laser.raster_output_style.normalized();
  return out;
}

LaserConfigExport build_export(const std::set<std::uint32_t>& group_ids,
                               const std::vector<output_group::OutputGroup>& groups,
                               const std::vector<engine::laser::Laser>& lasers,
                               const std::vector<engine::laser_profile::LaserProfile>& profiles) {
  LaserConfigExport out;
  std::set<std::uint32_t> laser_ids;
  for (const auto& group : groups) {
    if (!group_ids.contains(group.id)) continue;
    out.output_groups.push_back(group);
    laser_ids.insert(group.laser_ids.begin(), group.laser_ids.end());
  }
  std::set<std::uint32_t> profile_ids;
  for (const auto& laser : lasers) {
    if (!laser_ids.contains(laser.id)) continue;
    out.lasers.push_back(laser);
    if (laser.laser_profile_id) profile_ids.insert(*laser.laser_profile_id);
  }
  for (const auto& profile : profiles) {
    if (profile_ids.contains(profile.id)) out.laser_profiles.push_back(profile);
  }
  return out;
}

void write_json(json::Writer& w, const LaserConfigExport& document) {
  json::write_record(w, document, kExport);
}

}  // namespace quorvexia::runtime
