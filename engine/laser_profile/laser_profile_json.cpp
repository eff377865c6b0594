// JSON form of a laser profile and its nested records, with the repairs
// applied on reading, and the strict reading of a profile type on its own.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/record.hpp"
#include "engine/laser_profile/laser_profile.hpp"

namespace quorvexia::engine::laser_profile {

namespace {

using json::field;
using P = LaserProfile;

constexpr std::array<std::string_view, 2> kProfileTypeNames = {"Ttl", "Analog"};

// Only the exact text "Ttl" is TTL; any other text, and null, is analog.
json::Status read_profile_type(json::Reader& r, json::Node v, ProfileType& out) {
  std::optional<std::string> text;
  QV_JSON_TRY(json::read_json(r, v, text));
  out = text == kProfileTypeNames[0] ? ProfileType::Ttl : ProfileType::Analog;
  return {};
}

// A number, or null for the field's default.
template <float Default>
json::Status read_number_or_null(json::Reader& r, json::Node v, float& out) {
  if (v.is_null()) {
    out = Default;
    return {};
  }
  return json::read_json(r, v, out);
}

const auto kVoltage = json::record<VoltageRange>("VoltageRange", field("min", &VoltageRange::min).required(),
                                                 field("max", &VoltageRange::max).required());

const auto kBeam = json::record<BeamAppearance>(
    "BeamAppearance", field("beam_divergence", &BeamAppearance::beam_divergence),
    field("scan_angle", &BeamAppearance::scan_angle), field("power", &BeamAppearance::power));

const auto kDwells = json::record<TravelDwells>(
    "TravelDwells", field("lit_before_travel_us", &TravelDwells::lit_before_travel_us),
    field("blank_before_travel_us", &TravelDwells::blank_before_travel_us),
    field("blank_after_travel_us", &TravelDwells::blank_after_travel_us),
    field("lit_after_travel_us", &TravelDwells::lit_after_travel_us));

const auto kTravel =
    json::record<TravelProfile>("TravelProfile", field("peak_velocity", &TravelProfile::peak_velocity));

// Messages name the record as the stored profile's raw form.
const auto kProfile = json::record<P>(
    "Raw", field("id", &P::id).required(), field("name", &P::name).required(),
    field("profile_type", &P::profile_type).read_with(read_profile_type),
    field("red_gamma", &P::red_gamma).read_with(read_number_or_null<2.2f>),
    field("green_gamma", &P::green_gamma).read_with(read_number_or_null<2.2f>),
    field("blue_gamma", &P::blue_gamma).read_with(read_number_or_null<2.2f>),
    field("red_voltage", &P::red_voltage), field("green_voltage", &P::green_voltage),
    field("blue_voltage", &P::blue_voltage), field("beam_appearance", &P::beam_appearance),
    field("pps", &P::pps), field("travel_dwells", &P::travel_dwells),
    field("travel_profile", &P::travel_profile), field("color_shift_us", &P::color_shift_us),
    field("scan_speed", &P::scan_speed),
    field("motion_response", &P::motion_response)
        .older_name("scan_response")
        .read_with(read_number_or_null<50.0f>),
    field("corner_settle_us", &P::corner_settle_us),
    field("velocity_brightness_compensation", &P::velocity_brightness_compensation)
        .read_with(read_number_or_null<1.0f>),
    field("dot_max_points", &P::dot_max_points), field("optimize_path_order", &P::optimize_path_order),
    field("allow_path_reversal", &P::allow_path_reversal));

// The limits applied to a profile as it is read; the voltages, beam, dwells,
// travel speed, colour shift and scan speed are taken as read.
void repair_on_read(LaserProfile& p) {
  p.red_gamma = clamp_gamma(p.red_gamma);
  p.green_gamma = clamp_gamma(p.green_gamma);
  p.blue_gamma = clamp_gamma(p.blue_gamma);
  p.pps = clamp_pps(p.pps);
  p.motion_response = std::clamp(p.motion_response, 0.0f, 100.0f);
  p.corner_settle_us = clamp_corner_settle_us(p.corner_settle_us);
  p.velocity_brightness_compensation = std::clamp(p.velocity_brightness_compensation, 0.0f, 1.0f);
  p.dot_max_points = clamp_dot_max_points(p.dot_max_points);
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, VoltageRange& out) {
  return json::read_record(r, v, out, kVoltage);
}
json::Status read_json(json::Reader& r, json::Node v, BeamAppearance& out) {
  return json::read_record(r, v, out, kBeam);
}
json::Status read_json(json::Reader& r, json::Node v, TravelDwells& out) {
  return json::read_record(r, v, out, kDwells);
}
json::Status read_json(json::Reader& r, json::Node v, TravelProfile& out) {
  return json::read_record(r, v, out, kTravel);
}
json::Status read_json(json::Reader& r, json::Node v, LaserProfile& out) {
  QV_JSON_TRY(json::read_record(r, v, out, kProfile));
  repair_on_read(out);
  return {};
}

void write_json(json::Writer& w, ProfileType type) {
  w.string(kProfileTypeNames[static_cast<std::size_t>(type)]);
}
void write_json(json::Writer& w, const VoltageRange& range) { json::write_record(w, range, kVoltage); }
void write_json(json::Writer& w, const BeamAppearance& beam) { json::write_record(w, beam, kBeam); }
void write_json(json::Writer& w, const TravelDwells& dwells) { json::write_record(w, dwells, kDwells); }
void write_json(json::Writer& w, const TravelProfile& travel) { json::write_record(w, travel, kTravel); }
void write_json(json::Writer& w, const LaserProfile& profile) { json::write_record(w, profile, kProfile); }

std::expected<std::optional<ProfileType>, json::Error> read_profile_type_strict(const json::Value& v) {
  json::Reader r(json::Source::Tree);
  if (v.is_null()) return std::nullopt;
  const std::string* name = v.string();
  if (name == nullptr) return r.fail(v, json::invalid_type(json::describe(v), "variant identifier"));
  if (*name == kProfileTypeNames[0]) return ProfileType::Ttl;
  if (*name == kProfileTypeNames[1]) return ProfileType::Analog;
  return r.fail(v, json::unknown_variant(*name, kProfileTypeNames));
}

}  // namespace quorvexia::engine::laser_profile
