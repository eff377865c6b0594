// How a laser's output is drawn when it is rasterised for its video streams
// and raster previews, its repair, and the conversion of older laser
// configuration documents that kept the line width in each video output.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "engine/json/fwd.hpp"

namespace quorvexia::engine::laser {

// Edge smoothing: off, 2x or 4x multisampling.
enum class Antialiasing : std::uint8_t { Off, X2, X4 };

struct RasterOutputStyle {
  float line_width = 4.0f;      // 1..20 final output pixels
  float afterglow = 0.0f;       // 0..1 trail persistence per frame
  float afterglow_blur = 0.3f;  // 0..1
  float glow = 0.0f;            // 0..1 halo
  bool laser_limitations = false;
  bool velocity_dimming = false;
  Antialiasing antialiasing = Antialiasing::X4;

  // Each number that is not finite takes its default, then the line width
  // is held to 1..20 and the other three to 0..1; the rest is copied.
  RasterOutputStyle normalized() const;

  bool operator==(const RasterOutputStyle&) const = default;
};

struct Laser;

// Every laser's style replaced by its normalised copy.
void normalize_raster_output_styles(std::span<Laser> lasers);

// Rewrites a laser configuration document of the older form in place: each
// laser object gets a default style whose line width is taken from its
// first enabled video output ("ndi", "syphon", "spout"; "ndi" when none is
// enabled; 4.0 when that has no numeric "line_width"), replacing any style it
// had, and loses "line_width" from all three outputs. Members of the wrong
// type are left alone; "version" is not touched.
void migrate_legacy_raster_output_styles(json::Value& document);

// Whether a document's "version" asks for that conversion: it is absent or
// not a non-negative whole JSON integer of at least 2.
bool needs_raster_style_migration(const json::Value& document);

// JSON: an object of the seven keys (all but "antialiasing" required,
// which defaults to "x4") or an array of the values in that order.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, Antialiasing& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, RasterOutputStyle& out);
void write_json(json::Writer& w, Antialiasing level);
void write_json(json::Writer& w, const RasterOutputStyle& style);

}  // namespace quorvexia::engine::laser
