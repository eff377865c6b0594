#include "engine/clip/simple_layer.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

SourceConfig::SourceConfig() = default;
SourceConfig::SourceConfig(const SourceConfig&) = default;
SourceConfig::SourceConfig(SourceConfig&&) noexcept = default;
SourceConfig& SourceConfig::operator=(const SourceConfig&) = default;
SourceConfig& SourceConfig::operator=(SourceConfig&&) noexcept = default;
SourceConfig::~SourceConfig() = default;

bool operator==(const SourceConfig& a, const SourceConfig& b) { return a.source_ == b.source_; }

SourceConfig SourceConfig::for_mode(InputMode mode) {
  switch (mode) {
    case InputMode::Shape:
      return SourceConfig(ShapeSettings{});
    case InputMode::Lissajous:
      return SourceConfig(LissajousSettings{});
    case InputMode::File:
      return SourceConfig(FileSettings{});
    case InputMode::Ndi:
      return SourceConfig(NdiSettings{});
    case InputMode::LaserReceiver:
      return SourceConfig(LaserReceiverSettings{});
    case InputMode::Text:
      return SourceConfig(TextSettings{});
    case InputMode::Draw:
      return SourceConfig(DrawSettings{});
  }
  return SourceConfig();
}

void SimpleLayerCommon::set_input_mode(InputMode mode) {
  if (mode == source.mode()) return;
  source = SourceConfig::for_mode(mode);
}

void SimpleLayerCommon::set_file_source(std::string path) {
  FileSettings file;
  file.image_path = std::move(path);
  source = SourceConfig(std::move(file));
  vectorization_params = vectorizer::VectorizationParams{};
  source_fidelity = SourceFidelity{};
  color_override = false;
}

// ---- JSON of the source enumerations ------------------------------------------

namespace {

const json::EnumSpec kReceiverProtocolSpec{kReceiverProtocolNames};
const json::EnumSpec kPointModeSpec{kLaserReceiverPointModeNames};
// "All" is the older name of BackfaceCull.
constexpr json::Alias kObjVisibilityAliases[] = {{"All", 0}};
constexpr std::string_view kObjVisibilityListed[] = {"All", "BackfaceCull", "HiddenLine"};
const json::EnumSpec kObjVisibilitySpec{kObjVisibilityModeNames, kObjVisibilityAliases, kObjVisibilityListed};
constexpr std::string_view kFidelityNames[] = {"UpstreamCap"};
const json::EnumSpec kFidelitySpec{kFidelityNames};

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, ReceiverProtocol& out) {
  return json::read_enum(r, v, kReceiverProtocolSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, LaserReceiverPointMode& out) {
  return json::read_enum(r, v, kPointModeSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, ObjVisibilityMode& out) {
  return json::read_enum(r, v, kObjVisibilitySpec, out);
}
void write_json(json::Writer& w, ReceiverProtocol v) { w.string(name(v)); }
void write_json(json::Writer& w, LaserReceiverPointMode v) { w.string(name(v)); }
void write_json(json::Writer& w, ObjVisibilityMode v) { w.string(name(v)); }

json::Status read_json(json::Reader& r, json::Node v, SourceFidelity& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kFidelitySpec, t));
  QV_JSON_TRY(json::expect_newtype_payload(r, v, t));
  return json::read_json(r, t.payload, out.upstream_cap);
}

void write_json(json::Writer& w, const SourceFidelity& v) {
  w.begin_object();
  w.key(kFidelityNames[0]);
  w.unsigned_integer(v.upstream_cap);
  w.end_object();
}

}  // namespace quorvexia::engine::clip
