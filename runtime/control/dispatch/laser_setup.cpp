// The strict JSON forms of the laser-setup patch records. Each record is
// declared once; its keys, in table order, are both the object keys and the
// positions of the array form.
#include "runtime/control/dispatch/laser_setup.hpp"

#include <fmt/format.h>

#include "engine/json/record.hpp"

namespace quorvexia::engine::laser_profile {

namespace {
// The profile reader takes any other text as Analog; a request names the
// type exactly.
constexpr std::string_view kStrictProfileTypeNames[] = {"Ttl", "Analog"};
const json::EnumSpec kStrictProfileTypeSpec{kStrictProfileTypeNames};
}  // namespace

// Found by argument lookup from the patch reader; static, so the profile's
// own lenient reading elsewhere is untouched.
static json::Status read_json(json::Reader& r, json::Node v, ProfileType& out) {
  return json::read_enum(r, v, kStrictProfileTypeSpec, out);
}

}  // namespace quorvexia::engine::laser_profile

namespace quorvexia::runtime {

namespace json = engine::json;
using engine::laser_profile::ProfileType;

namespace patch_reading {

// A three-state key: its presence marks the field given, null inside it
// clears the setting.
template <class T>
json::Status read_present(json::Reader& r, json::Node v, ThreeState<T>& out) {
  std::optional<T> value;
  QV_JSON_TRY(read_json(r, v, value));
  out = std::move(value);
  return {};
}

// The layer fills the missing tail of a short array with defaults; a patch
// array names every key or it is refused.
template <class T, class Rec>
json::Status read_patch(json::Reader& r, json::Node v, T& out, const Rec& rec) {
  if (v.is_array() && v.size() != Rec::size) {
    return r.fail(
        v, json::invalid_length(v.size(), fmt::format("struct {} with {} elements", rec.name, Rec::size)));
  }
  return json::read_record(r, v, out, rec);
}

const auto kStreamResolution =
    json::record<StreamResolution>("StreamResolution",
                                   json::field("width", &StreamResolution::width).required(),
                                   json::field("height", &StreamResolution::height).required())
        .refuse_unknown();

const auto kStreamPatch =
    json::record<StreamPatch>("StreamPatch", json::field("enabled", &StreamPatch::enabled),
                              json::field("resolution", &StreamPatch::resolution))
        .refuse_unknown();

const auto kPonkPatch =
    json::record<PonkPatch>("PonkPatch", json::field("enabled", &PonkPatch::enabled).required())
        .refuse_unknown();

const auto kLaserPatch =
    json::record<LaserPatch>(
        "LaserPatch", json::field("name", &LaserPatch::name),
        json::field("dac", &LaserPatch::dac).read_with(read_present<std::string>),
        json::field("corners", &LaserPatch::corners),
        json::field("perspective_correction", &LaserPatch::perspective_correction),
        json::field("ndi", &LaserPatch::ndi), json::field("syphon", &LaserPatch::syphon),
        json::field("spout", &LaserPatch::spout), json::field("ponk", &LaserPatch::ponk),
        json::field("raster_output_style", &LaserPatch::raster_output_style),
        json::field("laser_profile_id", &LaserPatch::laser_profile_id).read_with(read_present<std::uint32_t>),
        json::field("laser_cube_position", &LaserPatch::laser_cube_position)
            .read_with(read_present<engine::laser::LaserCubePosition>))
        .refuse_unknown();

const auto kZonePatch = json::record<ZonePatch>("ZonePatch", json::field("corners", &ZonePatch::corners),
                                                json::field("power_reduction", &ZonePatch::power_reduction))
                            .refuse_unknown();

const auto kDwellPatch =
    json::record<DwellPatch>("DwellPatch",
                             json::field("lit_before_travel_us", &DwellPatch::lit_before_travel_us),
                             json::field("blank_before_travel_us", &DwellPatch::blank_before_travel_us),
                             json::field("blank_after_travel_us", &DwellPatch::blank_after_travel_us),
                             json::field("lit_after_travel_us", &DwellPatch::lit_after_travel_us))
        .refuse_unknown();

const auto kTravelPatch =
    json::record<TravelPatch>("TravelPatch", json::field("peak_velocity", &TravelPatch::peak_velocity))
        .refuse_unknown();

const auto kAppearancePatch =
    json::record<AppearancePatch>("AppearancePatch",
                                  json::field("beam_divergence", &AppearancePatch::beam_divergence),
                                  json::field("scan_angle", &AppearancePatch::scan_angle),
                                  json::field("power", &AppearancePatch::power))
        .refuse_unknown();

const auto kProfilePatch =
    json::record<ProfilePatch>(
        "ProfilePatch", json::field("name", &ProfilePatch::name),
        json::field("profile_type", &ProfilePatch::profile_type),
        json::field("red_voltage", &ProfilePatch::red_voltage),
        json::field("green_voltage", &ProfilePatch::green_voltage),
        json::field("blue_voltage", &ProfilePatch::blue_voltage),
        json::field("red_gamma", &ProfilePatch::red_gamma),
        json::field("green_gamma", &ProfilePatch::green_gamma),
        json::field("blue_gamma", &ProfilePatch::blue_gamma),
        json::field("beam_appearance", &ProfilePatch::beam_appearance),
        json::field("pps", &ProfilePatch::pps), json::field("travel_dwells", &ProfilePatch::travel_dwells),
        json::field("travel_profile", &ProfilePatch::travel_profile),
        json::field("color_shift_us", &ProfilePatch::color_shift_us),
        json::field("scan_speed", &ProfilePatch::scan_speed),
        json::field("motion_response", &ProfilePatch::motion_response),
        json::field("corner_settle_us", &ProfilePatch::corner_settle_us),
        json::field("velocity_brightness_compensation", &ProfilePatch::velocity_brightness_compensation),
        json::field("dot_max_points", &ProfilePatch::dot_max_points),
        json::field("optimize_path_order", &ProfilePatch::optimize_path_order),
        json::field("allow_path_reversal", &ProfilePatch::allow_path_reversal))
        .refuse_unknown();

template <class T>
std::expected<T, json::Error> read_body(const json::Value& body) {
  json::Reader r(json::Source::Tree);
  r.set_sequence_length_message(true);
  r.set_request_value_texts(true);
  T out;
  QV_JSON_TRY(read_json(r, body, out));
  return out;
}

}  // namespace patch_reading

json::Status read_json(json::Reader& r, json::Node v, StreamResolution& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kStreamResolution);
}
json::Status read_json(json::Reader& r, json::Node v, StreamPatch& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kStreamPatch);
}
json::Status read_json(json::Reader& r, json::Node v, PonkPatch& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kPonkPatch);
}
json::Status read_json(json::Reader& r, json::Node v, LaserPatch& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kLaserPatch);
}
json::Status read_json(json::Reader& r, json::Node v, ZonePatch& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kZonePatch);
}
json::Status read_json(json::Reader& r, json::Node v, DwellPatch& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kDwellPatch);
}
json::Status read_json(json::Reader& r, json::Node v, TravelPatch& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kTravelPatch);
}
json::Status read_json(json::Reader& r, json::Node v, AppearancePatch& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kAppearancePatch);
}
json::Status read_json(json::Reader& r, json::Node v, ProfilePatch& out) {
  return patch_reading::read_patch(r, v, out, patch_reading::kProfilePatch);
}

std::expected<LaserPatch, json::Error> read_laser_patch(const json::Value& body) {
  return patch_reading::read_body<LaserPatch>(body);
}
std::expected<ZonePatch, json::Error> read_zone_patch(const json::Value& body) {
  return patch_reading::read_body<ZonePatch>(body);
}
std::expected<ProfilePatch, json::Error> read_profile_patch(const json::Value& body) {
  return patch_reading::read_body<ProfilePatch>(body);
}

}  // namespace quorvexia::runtime
