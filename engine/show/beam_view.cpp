#include "engine/show/beam_view.hpp"

#include <algorithm>

#include "engine/json/record.hpp"

namespace quorvexia::engine {

bool BeamViewConfig::is_default() const { return *this == BeamViewConfig{}; }

std::optional<std::uint64_t> MaxColumns::to_option() const {
  if (const Limit* l = std::get_if<Limit>(&value)) return std::clamp(l->count, kMinColumns, kMaxColumns);
  return std::nullopt;
}

std::string_view MaxColumns::label() const {
  const Limit* l = std::get_if<Limit>(&value);
  if (!l) return "Unlimited";
  switch (l->count) {
    case 8:
      return "8";
    case 12:
      return "12";
    case 16:
      return "16";
    case 20:
      return "20";
    case 24:
      return "24";
    case 32:
      return "32";
    default:
      return "Custom";
  }
}

namespace {

using B = BeamViewConfig;
const auto kBeamView = json::record<B>(
    "BeamViewConfig", json::field("azimuth", &B::azimuth), json::field("elevation", &B::elevation),
    json::field("distance", &B::distance), json::field("center_x", &B::center_x),
    json::field("center_y", &B::center_y), json::field("center_z", &B::center_z),
    json::field("room_width", &B::room_width), json::field("room_height", &B::room_height),
    json::field("room_depth", &B::room_depth), json::field("glow_intensity", &B::glow_intensity),
    json::field("radius_near", &B::radius_near), json::field("haze_density", &B::haze_density),
    json::field("show_wall", &B::show_wall), json::field("show_human", &B::show_human));

const auto kMaxColumns = json::tagged<MaxColumns>(
    "MaxColumns", &MaxColumns::value, json::newtype<MaxColumns::Limit>("Limit", &MaxColumns::Limit::count),
    json::unit<MaxColumns::Unlimited>("Unlimited"));

}  // namespace

QV_JSON_DEFINE(BeamViewConfig, kBeamView);

QV_JSON_DEFINE(MaxColumns, kMaxColumns);

}  // namespace quorvexia::engine
