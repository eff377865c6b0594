// Laser-setup requests on the host thread: the strict check of an uploaded
// laser configuration, the search for a request's reply among the receipts,
// and the commands a full laser patch becomes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/laser_config_transfer.hpp"
#include "runtime/control/dispatch/laser_setup_requests.hpp"
#include "runtime/control/dispatch/laser_setup_validation.hpp"
#include "runtime/pipeline/state/receipts.hpp"

namespace laser_setup_bench {

namespace qr = quorvexia::runtime;
namespace engine = quorvexia::engine;
namespace json = engine::json;

// 64 lasers with 16 blind zones each, 64 profiles, one group per 8 lasers.
qr::LaserConfigExport large_config() {
  qr::LaserConfigExport config;
  for (std::uint32_t i = 0; i < 64; ++i) {
    engine::laser_profile::LaserProfile profile;
    profile.id = i + 1;
    profile.name = "Profile " + std::to_string(i);
    config.laser_profiles.push_back(profile);

    engine::laser::Laser laser;
    laser.id = i + 1;
    laser.name = "Laser " + std::to_string(i);
    laser.dac = "Helios " + std::to_string(i);
    laser.laser_profile_id = i + 1;
    for (std::uint32_t z = 0; z < 16; ++z) {
      const float at = 0.05f * static_cast<float>(z % 8);
      laser.blind_zones.push_back(
          {z + 1, {{at, at}, {at + 0.1f, at}, {at, at + 0.1f}, {at + 0.1f, at + 0.1f}}, 0.5f});
    }
    config.lasers.push_back(laser);
  }
  for (std::uint32_t g = 0; g < 8; ++g) {
    qr::output_group::OutputGroup group;
    group.id = g + 1;
    group.name = "Group " + std::to_string(g);
    for (std::uint32_t l = 0; l < 8; ++l) group.laser_ids.push_back(g * 8 + l + 1);
    config.output_groups.push_back(group);
  }
  return config;
}

void BM_LaserConfigParse(benchmark::State& state) {
  const std::string text = json::to_json_text(large_config());
  const auto document = json::parse(text);
  if (!document) {
    state.SkipWithError("the configuration does not parse");
    return;
  }
  for (auto _ : state) {
    auto config = qr::parse_laser_config(*document);
    if (!config) state.SkipWithError(config.error().message.c_str());
    benchmark::DoNotOptimize(config);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LaserConfigParse)->Unit(benchmark::kMicrosecond);

// The configuration rules alone, on the configuration already read.
void BM_LaserConfigValidate(benchmark::State& state) {
  const auto config = large_config();
  for (auto _ : state) {
    auto valid = qr::laser_setup_validation::validate_config(config);
    if (!valid) state.SkipWithError(valid.error().message.c_str());
    benchmark::DoNotOptimize(valid);
  }
}
BENCHMARK(BM_LaserConfigValidate)->Unit(benchmark::kMicrosecond);

// A full receipt history of 4,096 laser-setup payloads; the token sought is
// the newest, so every receipt is looked at.
void BM_LaserSetupReplies(benchmark::State& state) {
  qr::CommandReceipts receipts;
  for (std::uint64_t token = 1; token <= qr::CommandReceipts::kLimit; ++token) {
    json::Object members;
    members.push_back({"id", json::Value(std::uint64_t{token % 64})});
    members.push_back({"request_token", json::Value(token)});
    receipts.push(
        qr::CommandReceipt{std::nullopt, std::make_shared<const json::Value>(std::move(members)), token});
  }
  for (auto _ : state) {
    auto reply = qr::laser_setup_reply(receipts, qr::CommandReceipts::kLimit);
    if (!reply) state.SkipWithError("no reply");
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * qr::CommandReceipts::kLimit));
}
BENCHMARK(BM_LaserSetupReplies)->Unit(benchmark::kMicrosecond);

void BM_LaserPatchCommands(benchmark::State& state) {
  qr::LaserPatch patch;
  patch.name = "Stage left";
  patch.dac = std::optional<std::string>("Helios 1");
  patch.corners = engine::LaserCorners{};
  patch.perspective_correction = true;
  patch.ndi = qr::StreamPatch{true, qr::StreamResolution{1920, 1080}};
  patch.ponk = qr::PonkPatch{true};
  patch.raster_output_style = engine::laser::RasterOutputStyle{};
  patch.laser_profile_id = std::optional<std::uint32_t>(3);
  patch.laser_cube_position =
      std::optional<engine::laser::LaserCubePosition>(engine::laser::LaserCubePosition{});
  for (auto _ : state) {
    auto commands = qr::laser_patch_commands(7, patch);
    benchmark::DoNotOptimize(commands);
  }
}
BENCHMARK(BM_LaserPatchCommands);

}  // namespace laser_setup_bench
