// Reading and writing an effect's control values. A control keeps no value
// of its own: it is read from and written to the effect graph's node input
// (or the phasor's sync rate) it names, so the graph editor, the rack,
// controllers and the control API always see one value. The key "enabled"
// reads and writes the effect's on/off flag. Getters answer none and setters
// false for a missing key, a kind that does not fit, or a graph without the
// node or input; nothing is logged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/fx/effect.hpp"

namespace quorvexia::engine::fx {

using Rgb8 = std::array<std::uint8_t, 3>;

// A scalar or switch control's stored input default; "enabled" gives 1 or 0.
std::optional<float> control_value(const EffectInstance& effect, std::string_view key);
// "enabled": on from 0.5 up. A switch stores 1 from 0.5 up, else 0; a
// scalar is clamped to its range (either order; a NaN bound yields to the
// other). A value that is not finite is refused.
bool set_control_value(EffectInstance& effect, std::string_view key, float value);

std::optional<Rgb> control_color(const EffectInstance& effect, std::string_view key);
// Stores the triple as given (no clamping).
bool set_control_color(EffectInstance& effect, std::string_view key, Rgb color);
// Writes byte ÷ 255 per channel, unless the stored colour already shows as
// these bytes (then false and nothing written, keeping its precision).
bool set_control_color_rgb8(EffectInstance& effect, std::string_view key, Rgb8 color);

std::optional<clip::SyncRate> control_sync_rate(const EffectInstance& effect, std::string_view key);
bool set_control_sync_rate(EffectInstance& effect, std::string_view key, clip::SyncRate rate);

// Each channel clamped to 0..1, times 255, rounded half away from zero.
Rgb8 color_to_rgb8(Rgb color);

}  // namespace quorvexia::engine::fx
