// The laser configuration export: one JSON document carrying chosen output
// groups with the lasers they use and the profiles those lasers use, from
// one installation to another; older documents are brought up to date when
// read.
#pragma once

#include <cstdint>
#include <expected>
#include <set>
#include <vector>

#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime {

inline constexpr std::uint32_t kLaserConfigExportVersion = 2;

struct LaserConfigExport {
  std::uint32_t version = kLaserConfigExportVersion;
  std::vector<output_group::OutputGroup> output_groups;
  std::vector<engine::laser::Laser> lasers;
  std::vector<engine::laser_profile::LaserProfile> laser_profiles;

  // Reads a parsed document: documents before version 2 are migrated first,
  // every laser's raster style is normalised.
  static std::expected<LaserConfigExport, engine::json::Error> deserialize(engine::json::Value document);
};

// The selected groups (in the setup's order), the lasers they name and the
// profiles those lasers name, each once.
LaserConfigExport build_export(const std::set<std::uint32_t>& group_ids,
                               const std::vector<output_group::OutputGroup>& groups,
                               const std::vector<engine::laser::Laser>& lasers,
                               const std::vector<engine::laser_profile::LaserProfile>& profiles);

void write_json(engine::json::Writer& w, const LaserConfigExport& document);

}  // namespace quorvexia::runtime
