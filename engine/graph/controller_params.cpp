#include "engine/graph/controller_params.hpp"

#include <algorithm>
#include <array>

#include "engine/json/record.hpp"

namespace quorvexia::engine::graph {

DmxInputParams DmxInputParams::sanitized() const {
  DmxInputParams out = *this;
  out.universe = std::min(universe, kMaxUniverse);
  out.channel = channel == 0 ? std::uint16_t{1} : std::min(channel, kMaxChannel);
  return out;
}

MidiInputParams MidiInputParams::sanitized() const {
  MidiInputParams out = *this;
  out.channel = std::min(channel, kMaxChannel);
  out.number = std::min(number, kMaxNumber);
  return out;
}

std::string default_osc_address() { return std::string("/osc/input"); }

std::string_view to_string(MidiInputSource s) {
  return s == MidiInputSource::Note ? std::string_view("Note") : std::string_view("Cc");
}

namespace {

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes the UTF-8 sequence of `len` bytes at `p`; 0xFFFFFFFF when malformed.
char32_t decode(const unsigned char* p, std::size_t len) {
  constexpr char32_t kBad = 0xFFFFFFFF;
  if (len == 1) return p[0] < 0x80 ? p[0] : kBad;
  for (std::size_t i = 1; i < len; ++i)
    if ((p[i] & 0xC0) != 0x80) return kBad;
  if (len == 2 && (p[0] & 0xE0) == 0xC0) return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  if (len == 3 && (p[0] & 0xF0) == 0xE0)
    return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  if (len == 4 && (p[0] & 0xF8) == 0xF0)
    return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
  return kBad;
}

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    const std::size_t len = std::min(sequence_length(bytes[begin]), end - begin);
    if (!is_white_space(decode(bytes + begin, len))) break;
    begin += len;
  }
  while (end > begin) {
    // Step back over continuation bytes to the lead byte of the last character.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (bytes[start] & 0xC0) == 0x80) --start;
    if (!is_white_space(decode(bytes + start, end - start))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::optional<std::string_view> OscInputParams::normalized_address() const {
  const std::string_view trimmed = trim_unicode_whitespace(address);
  if (trimmed.empty() || trimmed.front() != '/') return std::nullopt;
  return trimmed;
}

// ---- JSON -------------------------------------------------------------------

namespace {

using json::field;

constexpr std::array<std::string_view, 2> kMidiInputSourceNames = {"Cc", "Note"};
// Node kinds read from buffered content may name the source by its index.
const json::EnumSpec kMidiInputSourceSpec = json::EnumSpec{kMidiInputSourceNames}.with_buffered_index();

const auto& dmx_record() {
  static const auto rec = json::record<DmxInputParams>("DmxInputParams",  //
                                                       field("universe", &DmxInputParams::universe),
                                                       field("channel", &DmxInputParams::channel));
  return rec;
}

const auto& osc_record() {
  static const auto rec = json::record<OscInputParams>("OscInputParams",  //
                                                       field("address", &OscInputParams::address),
                                                       field("arg_index", &OscInputParams::arg_index));
  return rec;
}

const auto& midi_record() {
  static const auto rec = json::record<MidiInputParams>("MidiInputParams",  //
                                                        field("channel", &MidiInputParams::channel),
                                                        field("source", &MidiInputParams::source),
                                                        field("number", &MidiInputParams::number));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, DmxInputParams& out) {
  return json::read_record(r, v, out, dmx_record());
}
json::Status read_json(json::Reader& r, json::Node v, OscInputParams& out) {
  return json::read_record(r, v, out, osc_record());
}
json::Status read_json(json::Reader& r, json::Node v, MidiInputParams& out) {
  return json::read_record(r, v, out, midi_record());
}

json::Status read_json(json::Reader& r, json::Node v, MidiInputSource& out) {
  return json::read_enum(r, v, kMidiInputSourceSpec, out);
}

void write_json(json::Writer& w, const DmxInputParams& v) { json::write_record(w, v, dmx_record()); }
void write_json(json::Writer& w, const OscInputParams& v) { json::write_record(w, v, osc_record()); }
void write_json(json::Writer& w, const MidiInputParams& v) { json::write_record(w, v, midi_record()); }
void write_json(json::Writer& w, MidiInputSource v) { json::write_enum(w, kMidiInputSourceSpec, v); }

}  // namespace quorvexia::engine::graph
