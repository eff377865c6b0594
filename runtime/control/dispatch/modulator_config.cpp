// Modulator settings from a control client's JSON: the initial configuration
// of a new modulator and the patch of an existing one.

#include "runtime/control/dispatch/modulator_config.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/write.hpp"
#include "engine/json/reader.hpp"

namespace quorvexia::runtime::modulation {

namespace {

namespace clip = engine::clip;
namespace json = engine::json;
using clip::ModulatorType;
using clip::ParameterType;

constexpr std::string_view kNotAnObject = "modulator config must be an object";

// The numeric keys of an Oscillator's initial configuration, in the order
// they are written.
struct NumericKey {
  std::string_view key;
  ParameterType param;
};
constexpr std::array<NumericKey, 6> kOscillatorNumbers{{
    {"cycles", ParameterType::OscCycles},
    {"level", ParameterType::OscLevel},
    {"phase_offset", ParameterType::OscPhase},
    {"exponent", ParameterType::OscExponent},
    {"pulse_width", ParameterType::OscPulseWidth},
    {"phase_speed_hz", ParameterType::PhasorSpeedHz},
}};
constexpr std::string_view kWaveformKey = "waveform";

ControlError bad(std::string message) { return ControlError{ErrorCode::BadRequest, std::move(message)}; }

std::string lower_name(ModulatorType type) {
  std::string out(clip::name(type));
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_oscillator_key(std::string_view key) {
  return key == kWaveformKey ||
         std::ranges::any_of(kOscillatorNumbers, [&](const NumericKey& k) { return k.key == key; });
}

std::expected<void, ControlError> configure_oscillator(clip::Clip& scratch, std::uint64_t id,
                                                       const json::Value& config) {
  const json::Object& members = *config.object();
  // The first unknown key in byte order is the one named, whatever order the
  // object holds its members in; nothing is written before all are checked.
  const json::Member* unknown = nullptr;
  for (const json::Member& m : members) {
    if (!is_oscillator_key(m.key) && (!unknown || m.key < unknown->key)) unknown = &m;
  }
  if (unknown) return std::unexpected(bad(fmt::format("unknown oscillator config key: {}", unknown->key)));

  for (const NumericKey& k : kOscillatorNumbers) {
    const json::Value* value = config.find(k.key);
    if (!value) continue;
    double number = 0.0;
    if (!json::Node(*value).read_number(number)) continue;  // not a number: the default stays
    // Stored as given; the engine's check on the clip copy bounds it.
    clip::write_param(scratch, clip::LayerScope::all(),
                      clip::WriteTarget::modulator(clip::ModulatorRef::by_id(id), k.param),
                      static_cast<float>(number));
  }

  if (const json::Value* value = config.find(kWaveformKey)) {
    json::Reader reader(json::Source::Tree);
    clip::WaveformType waveform = clip::WaveformType::Sine;
    if (auto read = read_json(reader, json::Node(*value), waveform); !read) {
      return std::unexpected(bad(fmt::format("invalid oscillator waveform: {}", read.error().message)));
    }
    for (clip::Modulator& m : scratch.modulation.modulators) {
      if (m.id == id) {
        m.oscillator.waveform = waveform;
        break;
      }
    }
  }
  return {};
}

// Reads the whole settings record of the kind; keys it does not declare are
// ignored.
template <class Record>
std::expected<Record, ControlError> read_settings(ModulatorType type, const json::Value& config) {
  json::Reader reader(json::Source::Tree);
  Record record;
  if (auto read = read_json(reader, json::Node(config), record); !read) {
    return std::unexpected(
        bad(fmt::format("invalid {} modulator config: {}", lower_name(type), read.error().message)));
  }
  return record;
}

template <class Record>
std::expected<void, ControlError> replace_record(clip::Clip& scratch, std::uint64_t id, ModulatorType type,
                                                 const json::Value& config, Record clip::Modulator::*member) {
  auto record = read_settings<Record>(type, config);
  if (!record) return std::unexpected(std::move(record.error()));
  for (clip::Modulator& m : scratch.modulation.modulators) {
    if (m.id == id) {
      m.*member = std::move(*record);
      break;
    }
  }
  return {};
}

}  // namespace

std::expected<void, ControlError> apply_modulator_config(clip::Clip& scratch, std::uint64_t modulator_id,
                                                         ModulatorType type, const json::Value& config) {
  if (!config.is_object()) return std::unexpected(bad(std::string(kNotAnObject)));
  switch (type) {
    case ModulatorType::Oscillator:
      return configure_oscillator(scratch, modulator_id, config);
    case ModulatorType::Audio:
      return replace_record(scratch, modulator_id, type, config, &clip::Modulator::audio_params);
    case ModulatorType::Envelope:
      return replace_record(scratch, modulator_id, type, config, &clip::Modulator::envelope_params);
    case ModulatorType::Sequencer:
      return replace_record(scratch, modulator_id, type, config, &clip::Modulator::sequencer_params);
    case ModulatorType::Noise:
      return replace_record(scratch, modulator_id, type, config, &clip::Modulator::noise_params);
  }
  return {};
}

std::expected<clip::ModulatorPatch, ControlError> patch_from_config(ModulatorType type, json::Value config) {
  if (!config.is_object()) return std::unexpected(bad(std::string(kNotAnObject)));
  auto patch = clip::read_modulator_patch(type, config);
  if (!patch) {
    return std::unexpected(
        bad(fmt::format("invalid {} modulator config: {}", lower_name(type), patch.error().message)));
  }
  return std::move(*patch);
}

}  // namespace quorvexia::runtime::modulation
