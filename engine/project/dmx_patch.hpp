// The DMX records a project keeps: where an output group's DMX channels start
// and which of its effects the seven DMX effect slots drive, and where the
// master DMX controls start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/json/fwd.hpp"

namespace quorvexia::engine::project {

// Where a block of DMX channels starts. A missing key reads as universe 0,
// start address 1.
struct DmxFixturePatch {
  std::uint16_t universe = 0;
  std::uint16_t start_address = 1;
  friend bool operator==(const DmxFixturePatch&, const DmxFixturePatch&) = default;
};

// The effect control a DMX effect slot drives.
struct DmxEffectSlotBinding {
  std::string preset_short;  // short name of the effect preset
  std::string control_key;
  friend bool operator==(const DmxEffectSlotBinding&, const DmxEffectSlotBinding&) = default;
};

inline constexpr std::size_t kDmxEffectSlots = 7;

// The DMX configuration of one output group.
struct OgDmxConfig {
  std::optional<DmxFixturePatch> patch;
  std::array<std::optional<DmxEffectSlotBinding>, kDmxEffectSlots> effect_slots{};

  // No patch and every slot empty: the project stores nothing for the group.
  bool is_empty() const;
  friend bool operator==(const OgDmxConfig&, const OgDmxConfig&) = default;
};

// Where the master DMX controls start.
struct MasterDmxPatch {
  std::uint16_t universe = 0;
  std::uint16_t start_address = 1;

  // Start address within 1..507, so the master block always fits a universe.
  MasterDmxPatch sanitized() const;
  bool is_default() const { return *this == MasterDmxPatch{}; }
  friend bool operator==(const MasterDmxPatch&, const MasterDmxPatch&) = default;
};

// JSON: {"universe", "start_address"}; {"patch" (when set), "effect_slots":
// seven entries, null or {"preset_short", "control_key"}}.
QV_JSON_DECLARE(DmxFixturePatch);
QV_JSON_DECLARE(DmxEffectSlotBinding);
QV_JSON_DECLARE(OgDmxConfig);
QV_JSON_DECLARE(MasterDmxPatch);

}  // namespace quorvexia::engine::project
