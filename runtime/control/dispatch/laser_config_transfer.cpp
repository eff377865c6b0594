#include "runtime/control/dispatch/laser_config_transfer.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "engine/json/record.hpp"
#include "runtime/control/dispatch/laser_setup_validation.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace config_transfer {

namespace json = engine::json;

constexpr std::array<std::string_view, 4> kTopLevelKeys = {"version", "output_groups", "lasers",
                                                           "laser_profiles"};

std::unexpected<ControlError> refuse(std::string message) {
  return std::unexpected(ControlError{ErrorCode::BadRequest, std::move(message)});
}

// The reader's own text, located where the failing value sits.
std::unexpected<ControlError> reader_refusal(const json::Error& error) {
  if (error.path == ".") return refuse(error.message);
  return refuse(fmt::format("at {}: {}", error.path, error.message));
}

template <class T>
std::shared_ptr<const std::vector<T>> or_empty(const std::shared_ptr<const std::vector<T>>& list) {
  return list ? list : std::make_shared<const std::vector<T>>();
}

std::expected<void, ControlError> check_profile(const json::Value& element, std::size_t index) {
  if (!element.is_object()) return refuse("profile must be an object");
  // The id is the import's business, not a tuning value; an older document
  // names the motion response "scan_response".
  json::Object copy;
  const json::Value* scan_response = nullptr;
  bool has_motion_response = false;
  for (const auto& member : *element.object()) {
    if (member.key == "id") continue;
    if (member.key == "scan_response") {
      scan_response = &member.value;
      continue;
    }
    has_motion_response = has_motion_response || member.key == "motion_response";
    copy.push_back(member);
  }
  if (scan_response && !has_motion_response) copy.push_back({"motion_response", *scan_response});
  json::Reader r(json::Source::Tree);
  const json::PathScope list(r, "laser_profiles");
  const json::PathScope at(r, index);
  ProfilePatch patch;
  if (auto read = read_json(r, json::Value(std::move(copy)), patch); !read)
    return reader_refusal(read.error());
  return laser_setup_validation::validate_profile_patch(patch);
}

std::expected<void, ControlError> check_laser_style(const json::Value& element, std::size_t index) {
  const json::Value* style_value = element.is_object() ? element.find("raster_output_style") : nullptr;
  if (!style_value) return {};
  json::Reader r(json::Source::Tree);
  const json::PathScope list(r, "lasers");
  const json::PathScope at(r, index);
  const json::PathScope key(r, "raster_output_style");
  engine::laser::RasterOutputStyle style;
  if (auto read = read_json(r, *style_value, style); !read) return reader_refusal(read.error());
  return laser_setup_validation::validate_style(style);
}

}  // namespace config_transfer

std::expected<LaserConfigExport, ControlError> laser_config_export(
    const PipelineState& state, const std::optional<std::vector<std::uint32_t>>& group_ids) {
  namespace ct = config_transfer;
  const auto groups = ct::or_empty(state.output_groups);
  const auto lasers = ct::or_empty(state.lasers);
  const auto profiles = ct::or_empty(state.laser_profiles);
  LaserConfigExport out;
  if (!group_ids) {
    out.output_groups = *groups;
    out.lasers = *lasers;
    out.laser_profiles = *profiles;
    return out;
  }
  for (const std::uint32_t id : *group_ids) {
    const bool known = std::any_of(groups->begin(), groups->end(), [&](const auto& g) { return g.id == id; });
    if (!known) {
      return std::unexpected(
          ControlError{ErrorCode::OutputGroupNotFound, fmt::format("output group {} not found", id)});
    }
  }
  const std::set<std::uint32_t> chosen(group_ids->begin(), group_ids->end());
  return build_export(chosen, *groups, *lasers, *profiles);
}

std::expected<LaserConfigExport, ControlError> parse_laser_config(const engine::json::Value& document) {
  namespace ct = config_transfer;
  namespace json = engine::json;
  const json::Object* object = document.object();
  if (!object) return ct::refuse("config must be an object");

  // Keys in byte order, so the same document always names the same key.
  std::vector<std::string_view> keys;
  for (const auto& member : *object) keys.push_back(member.key);
  std::sort(keys.begin(), keys.end());
  for (const std::string_view key : keys) {
    if (std::find(ct::kTopLevelKeys.begin(), ct::kTopLevelKeys.end(), key) == ct::kTopLevelKeys.end()) {
      return ct::refuse(fmt::format("unknown config field {}", key));
    }
  }

  if (const json::Value* version = document.find("version")) {
    // An integer beyond 64 bits is held as a double; positive, it is still
    // a version, only far too new.
    const auto* huge = std::get_if<double>(&version->data);
    if (version->big_integer && huge && *huge > 0) return ct::refuse("unsupported laser config version");
    const auto* number = std::get_if<std::uint64_t>(&version->data);
    if (!number || version->big_integer) return ct::refuse("version must be an integer");
    if (*number > kLaserConfigExportVersion) return ct::refuse("unsupported laser config version");
  }

  if (const json::Value* profiles = document.find("laser_profiles")) {
    if (!profiles->is_array()) return ct::refuse("laser_profiles must be an array");
    for (std::size_t i = 0; i < profiles->array()->size(); ++i) {
      if (auto checked = ct::check_profile((*profiles->array())[i], i); !checked)
        return std::unexpected(std::move(checked.error()));
    }
  }

  if (const json::Value* lasers = document.find("lasers")) {
    if (!lasers->is_array()) return ct::refuse("lasers must be an array");
    for (std::size_t i = 0; i < lasers->array()->size(); ++i) {
      if (auto checked = ct::check_laser_style((*lasers->array())[i], i); !checked)
        return std::unexpected(std::move(checked.error()));
    }
  }

  auto config = LaserConfigExport::deserialize(document);
  if (!config) return ct::reader_refusal(config.error());
  if (auto valid = laser_setup_validation::validate_config(*config); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return std::move(*config);
}

}  // namespace quorvexia::runtime
