// Declarations of the kinds that read the outside world: Audio Input, DMX,
// OSC and MIDI Input, BPM, Laser Index and Timecode.
#include "engine/graph/kinds/live_inputs.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/eval/point_map.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/osc/address_pattern.hpp"
#include "engine/show/audio_track.hpp"
#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {

float osc_input_value(const OscValues& values, const OscInputParams& params) {
  const auto address = params.normalized_address();
  if (!address) return 0.0f;
  const OscInputValue* best = nullptr;
  for (const auto& [received, value] : values) {
    if (!osc::address_pattern_matches(*address, received)) continue;
    if (best == nullptr || value.seq > best->seq) best = &value;
  }
  if (best == nullptr || params.arg_index >= best->args.size()) return 0.0f;
  return best->args[params.arg_index].value_or(0.0f);
}

namespace kinds {
namespace {

using namespace ports;
using point_map::Lane;
using point_map::lane;

// The fractional part in [0, 1) by truncating remainder, plus 1 when negative.
double fraction_of(double x) {
  double r = std::fmod(x, 1.0);
  if (r < 0.0) r += 1.0;
  return r;
}

// ---- Audio Input ----

constexpr std::array kAudioIn{
    num("gain", "Gain", 1.0f, 0.0f, 16.0f, 0.01f, "Amplifies the audio signal before output."),
    num("freq_low", "Freq Low", 20.0f, 20.0f, 20000.0f, 10.0f, "Low frequency bound for Spectrum mode."),
    num("freq_high", "Freq High", 20000.0f, 20.0f, 20000.0f, 10.0f,
        "High frequency bound for Spectrum mode."),
};
constexpr std::array kAudioRows{
    cfg(ConfigField::AudioMode), cfg(ConfigField::AudioChannel), in_row("gain"), in_row("freq_low"),
    in_row("freq_high"),         cfg(ConfigField::AudioFall)};
constexpr std::array kAudioExtra{ConfigField::AudioGain, ConfigField::AudioFreqLow,
                                 ConfigField::AudioFreqHigh, ConfigField::AudioWaveformWindow};

struct AudioIn {
  static constexpr std::size_t gain = input_index(kAudioIn, "gain");
  static constexpr std::size_t freq_low = input_index(kAudioIn, "freq_low");
  static constexpr std::size_t freq_high = input_index(kAudioIn, "freq_high");
};

// Unconnected, the three inputs take the node's own gain and frequency range.
std::optional<float> audio_input_default(const NodeKind& kind, std::size_t input) {
  const clip::AudioParams& p = kind.get_if<AudioInput>()->params;
  switch (input) {
    case AudioIn::gain:
      return p.gain;
    case AudioIn::freq_low:
      return p.freq_low;
    case AudioIn::freq_high:
      return p.freq_high;
    default:
      return std::nullopt;
  }
}

// Loudness follows its inputs; spectrum and waveform vary along the frame.
std::optional<OutputRate> audio_output_rate(const NodeKind& kind) {
  return kind.get_if<AudioInput>()->params.mode == clip::AudioOutputMode::Loudness ? OutputRate::Inputs
                                                                                   : OutputRate::Point;
}

Scalar eval_audio_input(NodeEval& e, std::size_t, std::size_t n) {
  using In = AudioIn;
  const EvalSources& s = e.sources();
  const std::size_t node = e.position();
  const clip::AudioParams& params = e.params<AudioInput>().params;
  const Scalar gain = e.scalar(In::gain, n);
  const Scalar low = e.scalar(In::freq_low, n);
  const Scalar high = e.scalar(In::freq_high, n);

  const auto audio = s.audio_inputs.find(node);
  const float level = audio == s.audio_inputs.end() ? 0.0f : audio->second.level;
  const std::vector<float>* samples =
      audio == s.audio_inputs.end() || !audio->second.samples ? nullptr : audio->second.samples.get();
  const auto spectrum = s.spectra.find(node);

  const auto bin = [](float f) { return static_cast<float>(frequency_to_bin(f)); };
  // Saturating float-to-index conversion (negative and NaN to 0).
  const auto to_index = [](float v) { return saturating_cast<std::size_t>(v); };

  std::vector<float> sg, sl, sh;
  const Lane lg = lane(gain, n, sg), ll = lane(low, n, sl), lh = lane(high, n, sh);
  std::vector<float> out = e.buffer(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = point_position_at(i, n, s.point_position);
    float v = level;
    switch (params.mode) {
      case clip::AudioOutputMode::Loudness:
        break;
      case clip::AudioOutputMode::Spectrum: {
        if (spectrum == s.spectra.end()) {
          v = 0.0f;
          break;
        }
        const float b_lo = bin(ll[i]), b_hi = bin(lh[i]);
        const float p = b_lo + t * (b_hi - b_lo);
        const std::size_t fl = to_index(std::floor(p));
        const std::size_t k0 = fl > 255 ? 255 : fl;
        const std::size_t k1 = (fl > 254 ? 254 : fl) + 1;
        const float f = p - static_cast<float>(k0);
        const Spectrum& sp = spectrum->second;
        v = (1.0f - f) * sp[k0] + f * sp[k1];
        break;
      }
      case clip::AudioOutputMode::Waveform:
        if (samples != nullptr && !samples->empty()) {
          const std::size_t len = samples->size();
          const std::size_t k = to_index(std::floor(t * static_cast<float>(len - 1)));
          v = (*samples)[k < len - 1 ? k : len - 1];
        }
        break;
    }
    out[i] = v * lg[i];
  }
  return Scalar::varying(std::move(out));
}

// ---- DMX, OSC and MIDI input ----

constexpr std::array kOutValue{out("value", "Value")};
constexpr std::array kDmxExtra{ConfigField::DmxUniverse, ConfigField::DmxChannel};
constexpr std::array kOscExtra{ConfigField::OscAddress, ConfigField::OscArgIndex};
constexpr std::array kMidiExtra{ConfigField::MidiChannel, ConfigField::MidiSource, ConfigField::MidiNumber};

Scalar eval_dmx_input(NodeEval& e, std::size_t, std::size_t n) {
  const DmxInputParams p = e.params<DmxInput>().params.sanitized();
  const DmxValues& values = *e.sources().dmx_values;
  const auto it = values.find(dmx_address(p.universe, p.channel));
  return Scalar::uniform(it == values.end() ? 0.0f : static_cast<float>(it->second.value) / 255.0f, n);
}

Scalar eval_osc_input(NodeEval& e, std::size_t, std::size_t n) {
  return Scalar::uniform(osc_input_value(*e.sources().osc_values, e.params<OscInput>().params), n);
}

// The value of the MIDI control or note the node listens to; 0 until one
// arrives. Each new value and each miss is logged once.
float midi_input_value(NodeEval& e, const MidiInputParams& params) {
  static const auto& logger = log::get("quorvexia_engine::engine::graph::eval::scalar_eval");
  const std::size_t node = e.position();
  NodeStates& states = e.states();
  const MidiInputParams p = params.sanitized();
  const MidiKey key{p.source, p.channel, p.number};
  const std::uint64_t log_key = (static_cast<std::uint64_t>(node) << 24) |
                                (std::uint64_t{static_cast<std::uint8_t>(p.source)} << 16) |
                                (std::uint64_t{p.channel} << 8) | p.number;
  const MidiValues& values = *e.sources().midi_values;
  const auto it = values.find(key);
  if (it != values.end()) {
    const auto logged = states.midi_hits_logged.find(log_key);
    if (logged == states.midi_hits_logged.end() || logged->second != it->second.seq) {
      logger.info(
          "[MIDI INPUT NODE] node={} hit ch={} source={} number={} value={:.3f} seq={} snapshot_entries={}",
          node, p.channel + 1, to_string(p.source), p.number, it->second.value, it->second.seq,
          values.size());
      states.midi_hits_logged.insert_or_assign(log_key, it->second.seq);
    }
    return it->second.value;
  }
  if (states.midi_misses_logged.insert(log_key).second) {
    std::string available;
    std::size_t listed = 0;
    for (const auto& [k, v] : values) {
      if (listed == 8) break;
      if (listed++ > 0) available += ", ";
      available += fmt::format("ch{}:{}:{}", k.channel + 1, to_string(k.source), k.number);
    }
    logger.info("[MIDI INPUT NODE] node={} miss ch={} source={} number={} snapshot_entries={} available=[{}]",
                node, p.channel + 1, to_string(p.source), p.number, values.size(), available);
  }
  return 0.0f;
}

Scalar eval_midi_input(NodeEval& e, std::size_t, std::size_t n) {
  return Scalar::uniform(midi_input_value(e, e.params<MidiInput>().params), n);
}

// ---- BPM, Laser Index, Timecode ----

constexpr std::array kBpmOut{out("bpm", "BPM"), out("beat_phase", "Beat Phase"),
                             out("bar_phase", "Bar Phase"), out("beat_position", "Beat Position")};
constexpr std::array kLaserIndexOut{out("normalized", "Normalized"), out("index", "Index"),
                                    out("count", "Count")};
constexpr std::array kTimecodeOut{out("time", "Time"), out("progress", "Progress")};

Scalar eval_bpm(NodeEval& e, std::size_t port, std::size_t n) {
  const EvalSources& s = e.sources();
  switch (port) {
    case 0:
      return Scalar::uniform(s.bpm, n);
    case 1:
      return Scalar::uniform(static_cast<float>(fraction_of(s.beat_position)), n);
    case 2:
      return Scalar::uniform(static_cast<float>(fraction_of(s.beat_position * 0.25)), n);
    default:
      return Scalar::uniform_precise(s.beat_position, n);
  }
}

Scalar eval_laser_index(NodeEval& e, std::size_t port, std::size_t n) {
  const EvalSources& s = e.sources();
  switch (port) {
    case 0:
      return Scalar::uniform(s.laser_position, n);
    case 1:
      return Scalar::uniform(static_cast<float>(s.laser_index), n);
    default:
      return Scalar::uniform(static_cast<float>(s.laser_count), n);
  }
}

Scalar eval_timecode(NodeEval& e, std::size_t port, std::size_t n) {
  const EvalSources& s = e.sources();
  return Scalar::uniform(port == 0 ? s.timecode_seconds : s.timecode_progress, n);
}

}  // namespace

constinit const KindInfo AudioInput::kInfo{
    .name = kName,
    .title = "Audio Input",
    .description = "Live audio amplitude and spectrum.",
    .schema = tables(kAudioIn, kOutScalar, kAudioRows),
    .extra_settings = kAudioExtra,
    .own_input_default = &audio_input_default,
    .input_rates = {InputRates::Mode::AllPoint},
    .output_rate_of = &audio_output_rate,
    .make =
        [] {
          return NodeKind(AudioInput{.params = clip::AudioParams{.mode = clip::AudioOutputMode::Loudness,
                                                                 .channel = 0,
                                                                 .gain = 1.0f,
                                                                 .fall = 0.1f,
                                                                 .freq_low = 20.0f,
                                                                 .freq_high = 20000.0f,
                                                                 .waveform_window_ms = 20.0f}});
        },
    .evaluation = {.scalar = &eval_audio_input},
};

constinit const KindInfo DmxInput::kInfo{
    .name = kName,
    .title = "DMX Input",
    .description = "Merged DMX channel value.",
    .schema = tables({}, kOutValue, {}),
    .extra_settings = kDmxExtra,
    .output_rate = OutputRate::Frame,
    .make = [] { return NodeKind(DmxInput{.params = DmxInputParams{.universe = 0, .channel = 1}}); },
    .evaluation = {.scalar = &eval_dmx_input},
};

constinit const KindInfo OscInput::kInfo{
    .name = kName,
    .title = "OSC Input",
    .description = "Live OSC argument value.",
    .schema = tables({}, kOutValue, {}),
    .extra_settings = kOscExtra,
    .output_rate = OutputRate::Frame,
    .make =
        [] {
          OscInput k;
          k.params.address = default_osc_address();
          k.params.arg_index = 0;
          return NodeKind(std::move(k));
        },
    .evaluation = {.scalar = &eval_osc_input},
};

constinit const KindInfo MidiInput::kInfo{
    .name = kName,
    .title = "MIDI Input",
    .description = "Live MIDI CC or note value.",
    .schema = tables({}, kOutValue, {}),
    .extra_settings = kMidiExtra,
    .output_rate = OutputRate::Frame,
    .make =
        [] {
          return NodeKind(
              MidiInput{.params = MidiInputParams{.channel = 0, .source = MidiInputSource::Cc, .number = 0}});
        },
    .evaluation = {.scalar = &eval_midi_input},
};

constinit const KindInfo Bpm::kInfo{
    .name = kName,
    .title = "BPM",
    .description = "Tempo, beat position, beat phase, and bar phase.",
    .schema = tables({}, kBpmOut, {}),
    .output_rate = OutputRate::Frame,
    .make = &starting_default<Bpm>,
    .evaluation = {.scalar = &eval_bpm},
};

constinit const KindInfo LaserIndex::kInfo{
    .name = kName,
    .title = "Laser Index",
    .description = "Current laser output index.",
    .schema = tables({}, kLaserIndexOut, {}),
    .output_rate = OutputRate::Frame,
    .make = &starting_default<LaserIndex>,
    .evaluation = {.scalar = &eval_laser_index},
};

constinit const KindInfo Timecode::kInfo{
    .name = kName,
    .title = "Timecode",
    .description = "Timeline position and elapsed time.",
    .schema = tables({}, kTimecodeOut, {}),
    .output_rate = OutputRate::Frame,
    .make = &starting_default<Timecode>,
    .evaluation = {.scalar = &eval_timecode},
};

}  // namespace kinds
}  // namespace quorvexia::engine::graph
