#include "engine/show/timecode.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {
constexpr std::string_view kFrameRateNames[] = {"Fps24", "Fps25", "Fps2997DropFrame", "Fps30NonDrop"};
constexpr std::string_view kTimecodeSourceNames[] = {"Internal", "Smpte", "Mtc"};
const json::EnumSpec kFrameRateSpec{kFrameRateNames};
const json::EnumSpec kTimecodeSourceSpec{kTimecodeSourceNames};
}  // namespace

std::string_view name(FrameRate r) { return kFrameRateNames[detail::frame_rate_index(r)]; }

std::string_view name(TimecodeSource s) {
  const auto i = static_cast<std::size_t>(s);
  return i < std::size(kTimecodeSourceNames) ? kTimecodeSourceNames[i] : kTimecodeSourceNames[0];
}

json::Status read_json(json::Reader& r, json::Node v, FrameRate& out) {
  return json::read_enum(r, v, kFrameRateSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, TimecodeSource& out) {
  return json::read_enum(r, v, kTimecodeSourceSpec, out);
}
void write_json(json::Writer& w, FrameRate rate) { json::write_enum(w, kFrameRateSpec, rate); }
void write_json(json::Writer& w, TimecodeSource s) { json::write_enum(w, kTimecodeSourceSpec, s); }

}  // namespace quorvexia::engine
