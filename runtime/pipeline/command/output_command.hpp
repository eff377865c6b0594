// OutputCommand: how the show reaches the lasers without editing clips —
// blackout, arming, test patterns, speed and intensity, the laser profiles and
// the merge of an exported laser configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "engine/test_pattern/test_pattern.hpp"
#include "runtime/pipeline/command/box.hpp"

namespace quorvexia::runtime {

struct LaserConfigExport;

struct OutputCommand {
  struct SetBlackout {
    bool on = false;
  };
  struct ArmDac {
    std::string dac_name;
  };
  struct DisarmDac {
    std::string dac_name;
  };
  struct SetTestMode {
    std::uint32_t laser_id = 0;
    bool enabled = false;
  };
  struct SetTestPattern {
    engine::test_pattern::TestPattern pattern{};
  };
  struct ClearTestModes {};
  struct SetSpeedMultiplier {
    float speed = 1.0f;
  };
  struct SetMasterIntensity {
    float intensity = 1.0f;
  };
  struct CreateLaserProfile {};
  struct CreateLaserProfileForLaser {
    std::uint32_t laser_id = 0;
  };
  struct DeleteLaserProfile {
    std::uint32_t profile_id = 0;
  };
  struct DuplicateLaserProfile {
    std::uint32_t profile_id = 0;
  };
  struct RenameLaserProfile {
    std::string name;
    std::uint32_t profile_id = 0;
  };
  struct SetLaserProfileRed {
    std::uint32_t profile_id = 0;
    float min = 0.0f;
    float max = 0.0f;
  };
  struct SetLaserProfileGreen {
    std::uint32_t profile_id = 0;
    float min = 0.0f;
    float max = 0.0f;
  };
  struct SetLaserProfileBlue {
    std::uint32_t profile_id = 0;
    float min = 0.0f;
    float max = 0.0f;
  };
  struct SetLaserProfileType {
    std::uint32_t profile_id = 0;
    std::uint8_t profile_type = 0;
  };
  struct SetLaserProfileBeamDivergence {
    std::uint32_t profile_id = 0;
    float value = 0.0f;
  };
  struct SetLaserProfileScanAngle {
    std::uint32_t profile_id = 0;
    float value = 0.0f;
  };
  struct SetLaserProfilePower {
    std::uint32_t profile_id = 0;
    float value = 0.0f;
  };
  struct SetLaserProfilePps {
    std::uint32_t profile_id = 0;
    std::uint32_t pps = 0;
  };
  struct SetLaserProfileBlankBeforeTravel {
    std::uint32_t profile_id = 0;
    std::uint16_t micros = 0;
  };
  struct SetLaserProfileBlankAfterTravel {
    std::uint32_t profile_id = 0;
    std::uint16_t micros = 0;
  };
  struct SetLaserProfileLitAfterTravel {
    std::uint32_t profile_id = 0;
    std::uint16_t micros = 0;
  };
  struct SetLaserProfileLitBeforeTravel {
    std::uint32_t profile_id = 0;
    std::uint16_t micros = 0;
  };
  struct SetLaserProfileColorShift {
    std::uint32_t profile_id = 0;
    std::uint16_t micros = 0;
  };
  struct SetLaserProfileRedGamma {
    std::uint32_t profile_id = 0;
    float gamma = 1.0f;
  };
  struct SetLaserProfileGreenGamma {
    std::uint32_t profile_id = 0;
    float gamma = 1.0f;
  };
  struct SetLaserProfileBlueGamma {
    std::uint32_t profile_id = 0;
    float gamma = 1.0f;
  };
  struct SetLaserProfileScanSpeed {
    std::uint32_t profile_id = 0;
    float value = 0.0f;
  };
  struct SetLaserProfileMotionResponse {
    std::uint32_t profile_id = 0;
    float value = 0.0f;
  };
  struct SetLaserProfileCornerSettle {
    std::uint32_t profile_id = 0;
    std::uint16_t micros = 0;
  };
  struct SetLaserProfileTravelPeakVelocity {
    std::uint32_t profile_id = 0;
    float value = 0.0f;
  };
  struct SetLaserProfileVelocityBrightnessCompensation {
    std::uint32_t profile_id = 0;
    float value = 0.0f;
  };
  struct SetLaserProfileDotMaxPoints {
    std::uint32_t profile_id = 0;
    std::uint32_t points = 0;
  };
  struct SetLaserProfileOptimizePathOrder {
    std::uint32_t profile_id = 0;
    bool on = false;
  };
  struct SetLaserProfileAllowPathReversal {
    std::uint32_t profile_id = 0;
    bool on = false;
  };
  struct ImportLaserConfig {
    Box<LaserConfigExport> config;
  };

  using Variant =
      std::variant<SetBlackout, ArmDac, DisarmDac, SetTestMode, SetTestPattern, ClearTestModes,
                   SetSpeedMultiplier, SetMasterIntensity, CreateLaserProfile, CreateLaserProfileForLaser,
                   DeleteLaserProfile, DuplicateLaserProfile, RenameLaserProfile, SetLaserProfileRed,
                   SetLaserProfileGreen, SetLaserProfileBlue, SetLaserProfileType,
                   SetLaserProfileBeamDivergence, SetLaserProfileScanAngle, SetLaserProfilePower,
                   SetLaserProfilePps, SetLaserProfileBlankBeforeTravel, SetLaserProfileBlankAfterTravel,
                   SetLaserProfileLitAfterTravel, SetLaserProfileLitBeforeTravel, SetLaserProfileColorShift,
                   SetLaserProfileRedGamma, SetLaserProfileGreenGamma, SetLaserProfileBlueGamma,
                   SetLaserProfileScanSpeed, SetLaserProfileMotionResponse, SetLaserProfileCornerSettle,
                   SetLaserProfileTravelPeakVelocity, SetLaserProfileVelocityBrightnessCompensation,
                   SetLaserProfileDotMaxPoints, SetLaserProfileOptimizePathOrder,
                   SetLaserProfileAllowPathReversal, ImportLaserConfig>;
  Variant value;

  OutputCommand(Variant v);
  OutputCommand(OutputCommand&&) noexcept;
  OutputCommand& operator=(OutputCommand&&) noexcept;
  ~OutputCommand();
  std::size_t index() const { return value.index(); }

  // Constructors as function values, for the profile panel's per-colour rows.
  using RangeConstructor = OutputCommand (*)(std::uint32_t profile_id, float min, float max);
  using MicrosConstructor = OutputCommand (*)(std::uint32_t profile_id, std::uint16_t micros);
  using GammaConstructor = OutputCommand (*)(std::uint32_t profile_id, float gamma);
  static OutputCommand laser_profile_red(std::uint32_t profile_id, float min, float max);
  static OutputCommand laser_profile_green(std::uint32_t profile_id, float min, float max);
  static OutputCommand laser_profile_blue(std::uint32_t profile_id, float min, float max);
  static OutputCommand laser_profile_blank_before_travel(std::uint32_t profile_id, std::uint16_t micros);
  static OutputCommand laser_profile_blank_after_travel(std::uint32_t profile_id, std::uint16_t micros);
  static OutputCommand laser_profile_lit_after_travel(std::uint32_t profile_id, std::uint16_t micros);
  static OutputCommand laser_profile_lit_before_travel(std::uint32_t profile_id, std::uint16_t micros);
  static OutputCommand laser_profile_red_gamma(std::uint32_t profile_id, float gamma);
  static OutputCommand laser_profile_green_gamma(std::uint32_t profile_id, float gamma);
  static OutputCommand laser_profile_blue_gamma(std::uint32_t profile_id, float gamma);
};

namespace output_command_index {
inline constexpr std::size_t kSetSpeedMultiplier = 6;
inline constexpr std::size_t kSetLaserProfileRed = 13;
inline constexpr std::size_t kSetLaserProfileBlankAfterTravel = 22;
inline constexpr std::size_t kSetLaserProfileRedGamma = 26;
inline constexpr std::size_t kImportLaserConfig = 37;
}  // namespace output_command_index

}  // namespace quorvexia::runtime
