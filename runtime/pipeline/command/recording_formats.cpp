// The JSON names of the recording choices.

#include "runtime/pipeline/command/recording_formats.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::runtime {

namespace {
namespace json = engine::json;
const json::EnumSpec kCaptureModeSpec{kCaptureModeNames};
const json::EnumSpec kIldaFormatSpec{kIldaFormatNames};
const json::EnumSpec kImageFormatSpec{kImageFormatNames};
const json::EnumSpec kVideoCodecSpec{kVideoCodecNames};
}  // namespace

json::Status read_json(json::Reader& r, json::Node v, CaptureMode& out) {
  return json::read_enum(r, v, kCaptureModeSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, IldaFormat& out) {
  return json::read_enum(r, v, kIldaFormatSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, ImageFormat& out) {
  return json::read_enum(r, v, kImageFormatSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, VideoCodec& out) {
  return json::read_enum(r, v, kVideoCodecSpec, out);
}
void write_json(json::Writer& w, const CaptureMode& m) { json::write_enum(w, kCaptureModeSpec, m); }
void write_json(json::Writer& w, const IldaFormat& f) { json::write_enum(w, kIldaFormatSpec, f); }
void write_json(json::Writer& w, const ImageFormat& f) { json::write_enum(w, kImageFormatSpec, f); }
void write_json(json::Writer& w, const VideoCodec& c) { json::write_enum(w, kVideoCodecSpec, c); }

}  // namespace quorvexia::runtime
