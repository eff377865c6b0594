// The stored form of MIDI mappings:
// {"channel": 0, "source": {"Cc": 13}, "target": {"Bpm": "Value"}, "relative": true}.
// "range" is written only when it is not (0.0, 1.0) and "relative" only when
// true, so untouched mappings stay short in the file.

#include "runtime/midi/mapping.hpp"

#include <fmt/format.h>

#include "engine/json/record.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;

namespace {

constexpr std::string_view kMidiSourceKindNames[] = {"Cc", "Note"};
const json::EnumSpec kMidiSourceKindSpec{kMidiSourceKindNames};

const auto kMidiSource =
    json::tagged_by<MidiSource>("MidiSource", &MidiSource::kind, kMidiSourceKindSpec,
                                json::with_newtype(MidiSourceKind::Cc, &MidiSource::number),
                                json::with_newtype(MidiSourceKind::Note, &MidiSource::number));

const auto kMidiMapping = json::record<MidiMapping>(
    "MidiMapping", json::field("channel", &MidiMapping::channel),
    json::field("source", &MidiMapping::source).required(),
    json::field("target", &MidiMapping::target).required(),
    json::field("range", &MidiMapping::range).skip_if([](const ControlRange& r) {
      return is_default_range(r);
    }),
    json::field("relative", &MidiMapping::relative).skip_if([](const bool& relative) { return !relative; }));

}  // namespace

QV_JSON_DEFINE(MidiSourceKind, kMidiSourceKindSpec);
QV_JSON_DEFINE(MidiSource, kMidiSource);
QV_JSON_DEFINE(MidiMapping, kMidiMapping);

std::string to_string(const MidiSource& s) {
  return fmt::format("{}({})", kMidiSourceKindNames[static_cast<std::size_t>(s.kind)], s.number);
}

}  // namespace quorvexia::runtime
