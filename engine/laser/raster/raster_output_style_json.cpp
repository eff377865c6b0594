// JSON form of the raster output style and of its antialiasing level.

#include <array>
#include <string_view>

#include "engine/json/record.hpp"
#include "engine/laser/raster/raster_output_style.hpp"

namespace quorvexia::engine::laser {

namespace {

using json::field;
using S = RasterOutputStyle;

constexpr std::array<std::string_view, 3> kAntialiasingNames = {"off", "x2", "x4"};
const json::EnumSpec kAntialiasingSpec{kAntialiasingNames};

// Only the antialiasing level has a default inside a present object.
const auto kStyle = json::record<S>(
    "RasterOutputStyle", field("line_width", &S::line_width).required(),
    field("afterglow", &S::afterglow).required(), field("afterglow_blur", &S::afterglow_blur).required(),
    field("glow", &S::glow).required(), field("laser_limitations", &S::laser_limitations).required(),
    field("velocity_dimming", &S::velocity_dimming).required(), field("antialiasing", &S::antialiasing));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, Antialiasing& out) {
  return json::read_enum(r, v, kAntialiasingSpec, out);
}
void write_json(json::Writer& w, Antialiasing level) { json::write_enum(w, kAntialiasingSpec, level); }

json::Status read_json(json::Reader& r, json::Node v, RasterOutputStyle& out) {
  return json::read_record(r, v, out, kStyle);
}
void write_json(json::Writer& w, const RasterOutputStyle& style) { json::write_record(w, style, kStyle); }

}  // namespace quorvexia::engine::laser
