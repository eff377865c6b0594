// LaserCommand: adding, copying, renaming and removing lasers, their DACs,
// output geometry, extra outputs, profile assignment and blind zones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/frame/homography.hpp"
#include "engine/laser/raster/raster_output_style.hpp"
#include "runtime/pipeline/command/box.hpp"

namespace quorvexia::engine::laser {
struct Laser;
struct LaserCubePosition;
}  // namespace quorvexia::engine::laser

namespace quorvexia::runtime {

struct LaserCommand {
  struct AddLaser {};
  struct RemoveLaser {
    std::uint32_t laser_id = 0;
  };
  struct DuplicateLaser {
    std::uint32_t laser_id = 0;
  };
  struct RenameLaser {
    std::uint32_t laser_id = 0;
    std::string name;
  };
  struct SetLaserDac {
    std::uint32_t laser_id = 0;
    std::optional<std::string> dac_name;
  };
  struct SetLaserCorners {
    std::uint32_t laser_id = 0;
    engine::LaserCorners corners{};
  };
  struct SetLaserPerspectiveCorrection {
    std::uint32_t laser_id = 0;
    bool on = false;
  };
  struct SetLaserCornersAndPerspective {
    std::uint32_t laser_id = 0;
    engine::LaserCorners corners{};
    bool perspective_correction = false;
  };
  struct SetLaserNdiOutput {
    std::uint32_t laser_id = 0;
    bool on = false;
  };
  struct SetLaserNdiResolution {
    std::uint32_t laser_id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };
  struct SetLaserRasterOutputStyle {
    std::uint32_t laser_id = 0;
    engine::laser::RasterOutputStyle style{};
  };
  struct SetLaserPonkOutput {
    std::uint32_t laser_id = 0;
    bool on = false;
  };
  struct SetLaserProfile {
    std::uint32_t laser_id = 0;
    std::optional<std::uint32_t> profile_id;
  };
  struct SetLaserCubePosition {
    std::uint32_t laser_id = 0;
    Box<engine::laser::LaserCubePosition> position;
  };
  struct AddBlindZone {
    std::uint32_t laser_id = 0;
  };
  struct RemoveBlindZone {
    std::uint32_t laser_id = 0;
    std::uint32_t zone_id = 0;
  };
  struct SetBlindZoneCorners {
    std::uint32_t laser_id = 0;
    std::uint32_t zone_id = 0;
    engine::LaserCorners corners{};
  };
  struct SetBlindZonePowerReduction {
    std::uint32_t laser_id = 0;
    std::uint32_t zone_id = 0;
    float reduction = 0.0f;
  };
  struct PasteLaserSettings {
    std::uint32_t laser_id = 0;
    Box<engine::laser::Laser> source;
  };

  using Variant =
      std::variant<AddLaser, RemoveLaser, DuplicateLaser, RenameLaser, SetLaserDac, SetLaserCorners,
                   SetLaserPerspectiveCorrection, SetLaserCornersAndPerspective, SetLaserNdiOutput,
                   SetLaserNdiResolution, SetLaserRasterOutputStyle, SetLaserPonkOutput, SetLaserProfile,
                   SetLaserCubePosition, AddBlindZone, RemoveBlindZone, SetBlindZoneCorners,
                   SetBlindZonePowerReduction, PasteLaserSettings>;
  Variant value;

  LaserCommand(Variant v);
  LaserCommand(LaserCommand&&) noexcept;
  LaserCommand& operator=(LaserCommand&&) noexcept;
  ~LaserCommand();
  std::size_t index() const { return value.index(); }
};

}  // namespace quorvexia::runtime
