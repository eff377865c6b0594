#pragma once

// The IDN unit id of this program's laser receiver: a random version-4 UUID,
// made once and kept in the preferences so it stays the same across
// launches.

#include <array>
#include <cstdint>

namespace quorvexia::runtime::laser_receiver {

using UnitId = std::array<std::uint8_t, 16>;

// A new random version-4 UUID. Never fails.
UnitId generate_unit_id();

}  // namespace quorvexia::runtime::laser_receiver
