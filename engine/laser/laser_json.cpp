// JSON form of a laser and the records it carries: video and PONK outputs,
// the beam-preview position with its placement, and blind zones.

#include <string_view>

#include "engine/json/record.hpp"
#include "engine/laser/laser.hpp"

namespace quorvexia::engine::laser {

namespace {

using json::field;

const auto kResolution =
    json::record<NdiResolution>("NdiResolution", field("width", &NdiResolution::width).required(),
                                field("height", &NdiResolution::height).required());

const auto kVideoOutput =
    json::record<VideoOutputSettings>("VideoOutputSettings", field("enabled", &VideoOutputSettings::enabled),
                                      field("resolution", &VideoOutputSettings::resolution));

const auto kPonk = json::record<PonkSettings>("PonkSettings", field("enabled", &PonkSettings::enabled));

const auto kCubePosition = json::record<LaserCubePosition>(
    "LaserCubePosition", field("placement", &LaserCubePosition::placement),
    field("y_offset", &LaserCubePosition::y_offset), field("z_offset", &LaserCubePosition::z_offset),
    field("rotation", &LaserCubePosition::rotation));

const auto kBlindZone = json::record<BlindZone>("BlindZone", field("id", &BlindZone::id).required(),
                                                field("corners", &BlindZone::corners).required(),
                                                field("power_reduction", &BlindZone::power_reduction));

const auto kLaser = json::record<Laser>(
    "Laser", field("id", &Laser::id).required(), field("name", &Laser::name).required(),
    field("dac", &Laser::dac), field("corners", &Laser::corners),
    field("perspective_correction", &Laser::perspective_correction),
    field("ndi", &Laser::ndi).older_name("ndi_output").older_name("ndi_resolution"),
    field("syphon", &Laser::syphon), field("spout", &Laser::spout),
    field("raster_output_style", &Laser::raster_output_style), field("ponk", &Laser::ponk),
    field("laser_profile_id", &Laser::laser_profile_id),
    field("laser_cube_position", &Laser::laser_cube_position), field("blind_zones", &Laser::blind_zones));

// The array form must hold at least the id, the name and the DAC.
constexpr std::size_t kLaserArrayMinimum = 3;

const auto kPinned = json::record<BeamViewPlacement::Pinned>(
    "Pinned", json::field("x", &BeamViewPlacement::Pinned::x).required());
// The placement is tagged by its "mode" member wherever it stands.
const auto kPlacement =
    json::tagged<BeamViewPlacement>("BeamViewPlacement", &BeamViewPlacement::value,
                                    json::unit<BeamViewPlacement::Auto>("auto"),
                                    json::struct_variant<BeamViewPlacement::Pinned>("pinned", kPinned))
        .internally_tagged("mode");

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, NdiResolution& out) {
  return json::read_record(r, v, out, kResolution);
}
json::Status read_json(json::Reader& r, json::Node v, VideoOutputSettings& out) {
  return json::read_record(r, v, out, kVideoOutput);
}
json::Status read_json(json::Reader& r, json::Node v, PonkSettings& out) {
  return json::read_record(r, v, out, kPonk);
}
json::Status read_json(json::Reader& r, json::Node v, LaserCubePosition& out) {
  return json::read_record(r, v, out, kCubePosition);
}
json::Status read_json(json::Reader& r, json::Node v, BlindZone& out) {
  return json::read_record(r, v, out, kBlindZone);
}

json::Status read_json(json::Reader& r, json::Node v, Laser& out) {
  if (v.is_array() && v.size() < kLaserArrayMinimum) {
    return r.fail(v, json::invalid_length(v.size(), "struct Laser with 13 elements"));
  }
  return json::read_record(r, v, out, kLaser);
}

void write_json(json::Writer& w, const NdiResolution& resolution) {
  json::write_record(w, resolution, kResolution);
}
void write_json(json::Writer& w, const VideoOutputSettings& settings) {
  json::write_record(w, settings, kVideoOutput);
}
void write_json(json::Writer& w, const PonkSettings& settings) { json::write_record(w, settings, kPonk); }
void write_json(json::Writer& w, const LaserCubePosition& position) {
  json::write_record(w, position, kCubePosition);
}
void write_json(json::Writer& w, const BlindZone& zone) { json::write_record(w, zone, kBlindZone); }
void write_json(json::Writer& w, const Laser& laser) { json::write_record(w, laser, kLaser); }

QV_JSON_DEFINE(BeamViewPlacement, kPlacement);

}  // namespace quorvexia::engine::laser
