// The lasers file's record and its reading with the raster-style conversion.
#include "engine/config_file/lasers_config.hpp"

#include <optional>

#include "engine/json/error.hpp"
#include "engine/json/record.hpp"
#include "engine/laser/raster/raster_output_style.hpp"

namespace quorvexia::engine::config_file {

LasersConfig::LasersConfig() = default;
LasersConfig::LasersConfig(const LasersConfig&) = default;
LasersConfig::LasersConfig(LasersConfig&&) noexcept = default;
LasersConfig& LasersConfig::operator=(const LasersConfig&) = default;
LasersConfig& LasersConfig::operator=(LasersConfig&&) noexcept = default;
LasersConfig::~LasersConfig() = default;

namespace {

const auto kLasersConfig = json::record<LasersConfig>(
    "LasersConfigData", json::field("version", &LasersConfig::version),
    json::field("lasers", &LasersConfig::lasers), json::field("output_groups", &LasersConfig::output_groups),
    json::field("laser_profiles", &LasersConfig::laser_profiles));

json::Status read_lasers_config(json::Reader& r, json::Node v, LasersConfig& out) {
  // A document of only null is an empty setup in the current layout.
  if (v.is_null()) {
    out = LasersConfig{};
    out.version = LasersConfig::kCurrentVersion;
    return {};
  }
  // The record reader would take an array as the fields in order; the file
  // is an object or unreadable.
  if (!v.is_object()) return r.fail(v, json::invalid_type(json::describe(v), "struct LasersConfigData"));
  // The conversion works on a tree: text read straight from the parser is
  // copied into one first.
  std::optional<json::Value> owned;
  const json::Value* tree = v.tree();
  if (!tree && v.is_object()) tree = &owned.emplace(v.to_value());
  if (tree && tree->is_object() && laser::needs_raster_style_migration(*tree)) {
    json::Value converted = *tree;
    laser::migrate_legacy_raster_output_styles(converted);
    json::Object& members = *converted.object();
    std::erase_if(members, [](const json::Member& m) { return m.key == "version"; });
    members.push_back({"version", json::Value(std::uint64_t{LasersConfig::kCurrentVersion})});
    QV_JSON_TRY(json::read_record(r, converted, out, kLasersConfig));
  } else {
    QV_JSON_TRY(json::read_record(r, v, out, kLasersConfig));
  }
  laser::normalize_raster_output_styles(out.lasers);
  return {};
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, LasersConfig& out) {
  return read_lasers_config(r, v, out);
}
void write_json(json::Writer& w, const LasersConfig& c) { json::write_record(w, c, kLasersConfig); }

}  // namespace quorvexia::engine::config_file
