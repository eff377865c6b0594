// Modulator patches: computing one from two modulators, reading one from a
// control client's JSON, and the diagnostic texts of modulation edits.
#include <bit>
#include <cstdint>

#include "engine/clip/debug_text.hpp"
#include "engine/clip/edit/modulation_edit.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

ModulationEdit::ModulationEdit() = default;
ModulationEdit::ModulationEdit(const ModulationEdit&) = default;
ModulationEdit::ModulationEdit(ModulationEdit&&) noexcept = default;
ModulationEdit& ModulationEdit::operator=(const ModulationEdit&) = default;
ModulationEdit& ModulationEdit::operator=(ModulationEdit&&) noexcept = default;
ModulationEdit::~ModulationEdit() = default;
bool operator==(const ModulationEdit& a, const ModulationEdit& b) { return a.edit == b.edit; }

namespace {

// ---- between ----

// Floats differ by bit pattern: 0.0 and -0.0 differ, one NaN equals itself.
void diff(float from, float to, std::optional<float>& out) {
  if (std::bit_cast<std::uint32_t>(from) != std::bit_cast<std::uint32_t>(to)) out = to;
}
template <class T>
void diff(const T& from, const T& to, std::optional<T>& out) {
  if (!(from == to)) out = to;
}

OscillatorPatch oscillator_diff(const Oscillator& a, const Oscillator& b) {
  OscillatorPatch p;
  diff(a.cycles, b.cycles, p.cycles);
  diff(a.phase_offset, b.phase_offset, p.phase_offset);
  diff(a.speed, b.speed, p.speed);
  diff(a.level, b.level, p.level);
  diff(a.exponent, b.exponent, p.exponent);
  diff(a.pulse_width, b.pulse_width, p.pulse_width);
  diff(a.waveform, b.waveform, p.waveform);
  diff(a.phase_mod_sync, b.phase_mod_sync, p.phase_mod_sync);
  diff(a.phase_mod_sync_rate, b.phase_mod_sync_rate, p.phase_mod_sync_rate);
  diff(a.phase_speed_hz, b.phase_speed_hz, p.phase_speed_hz);
  diff(a.spread, b.spread, p.spread);
  diff(a.phase_bpm_sync, b.phase_bpm_sync, p.phase_bpm_sync);
  diff(a.phase_bpm_sync_rate, b.phase_bpm_sync_rate, p.phase_bpm_sync_rate);
  return p;
}

AudioPatch audio_diff(const AudioParams& a, const AudioParams& b) {
  AudioPatch p;
  diff(a.mode, b.mode, p.mode);
  diff(a.channel, b.channel, p.channel);
  diff(a.gain, b.gain, p.gain);
  diff(a.fall, b.fall, p.fall);
  diff(a.freq_low, b.freq_low, p.freq_low);
  diff(a.freq_high, b.freq_high, p.freq_high);
  diff(a.waveform_window_ms, b.waveform_window_ms, p.waveform_window_ms);
  return p;
}

EnvelopePatch envelope_diff(const EnvelopeParams& a, const EnvelopeParams& b) {
  EnvelopePatch p;
  diff(a.duration, b.duration, p.duration);
  diff(a.keyframes, b.keyframes, p.keyframes);
  return p;
}

SequencerPatch sequencer_diff(const SequencerParams& a, const SequencerParams& b) {
  SequencerPatch p;
  diff(a.beats, b.beats, p.beats);
  diff(a.keyframes, b.keyframes, p.keyframes);
  diff(a.rate_sync_rate, b.rate_sync_rate, p.rate_sync_rate);
  diff(a.bipolar, b.bipolar, p.bipolar);
  diff(a.snap, b.snap, p.snap);
  diff(a.seed, b.seed, p.seed);
  return p;
}

NoisePatch noise_diff(const NoiseParams& a, const NoiseParams& b) {
  NoisePatch p;
  diff(a.detail, b.detail, p.detail);
  diff(a.speed, b.speed, p.speed);
  diff(a.level, b.level, p.level);
  diff(a.seed, b.seed, p.seed);
  diff(a.sync_across_lasers, b.sync_across_lasers, p.sync_across_lasers);
  return p;
}

// ---- JSON ----

using json::field;

const auto kOscillatorPatch =
    json::record<OscillatorPatch>(
        "OscillatorPatch", field("cycles", &OscillatorPatch::cycles),
        field("phase_offset", &OscillatorPatch::phase_offset), field("speed", &OscillatorPatch::speed),
        field("level", &OscillatorPatch::level), field("exponent", &OscillatorPatch::exponent),
        field("pulse_width", &OscillatorPatch::pulse_width), field("waveform", &OscillatorPatch::waveform),
        field("phase_mod_sync", &OscillatorPatch::phase_mod_sync),
        field("phase_mod_sync_rate", &OscillatorPatch::phase_mod_sync_rate),
        field("phase_speed_hz", &OscillatorPatch::phase_speed_hz), field("spread", &OscillatorPatch::spread),
        field("phase_bpm_sync", &OscillatorPatch::phase_bpm_sync),
        field("phase_bpm_sync_rate", &OscillatorPatch::phase_bpm_sync_rate))
        .objects_only()
        .refuse_unknown();

const auto kAudioPatch =
    json::record<AudioPatch>("AudioPatch", field("mode", &AudioPatch::mode),
                             field("channel", &AudioPatch::channel), field("gain", &AudioPatch::gain),
                             field("fall", &AudioPatch::fall), field("freq_low", &AudioPatch::freq_low),
                             field("freq_high", &AudioPatch::freq_high),
                             field("waveform_window_ms", &AudioPatch::waveform_window_ms))
        .objects_only()
        .refuse_unknown();

const auto kEnvelopePatch =
    json::record<EnvelopePatch>("EnvelopePatch", field("duration", &EnvelopePatch::duration),
                                field("keyframes", &EnvelopePatch::keyframes))
        .objects_only()
        .refuse_unknown();

const auto kSequencerPatch =
    json::record<SequencerPatch>("SequencerPatch", field("beats", &SequencerPatch::beats),
                                 field("keyframes", &SequencerPatch::keyframes),
                                 field("rate_sync_rate", &SequencerPatch::rate_sync_rate),
                                 field("bipolar", &SequencerPatch::bipolar),
                                 field("snap", &SequencerPatch::snap), field("seed", &SequencerPatch::seed))
        .objects_only()
        .refuse_unknown();

const auto kNoisePatch =
    json::record<NoisePatch>("NoisePatch", field("detail", &NoisePatch::detail),
                             field("speed", &NoisePatch::speed), field("level", &NoisePatch::level),
                             field("seed", &NoisePatch::seed),
                             field("sync_across_lasers", &NoisePatch::sync_across_lasers))
        .objects_only()
        .refuse_unknown();

// Reads one patch record; the records refuse the first key they do not have.
template <class T, class Rec>
std::expected<ModulatorPatch, json::Error> read_patch(const Rec& record, const json::Value& v) {
  json::Reader r(json::Source::Tree);
  T out;
  if (auto read = json::read_record(r, v, out, record); !read) return std::unexpected(read.error());
  return ModulatorPatch{std::move(out)};
}

// ---- diagnostic texts ----

template <class T>
std::string opt(const std::optional<T>& v) {
  if (!v) return "none";
  if constexpr (std::is_same_v<T, WaveformType>)
    return std::string(name(*v));
  else if constexpr (std::is_same_v<T, KeyframeList>)
    return debug_list(*v);
  else if constexpr (std::is_arithmetic_v<T>)
    return debug_text(*v);
  else
    return to_string(*v);
}

std::string optional_id(std::optional<std::uint64_t> id) {
  return id ? debug_text(*id) : std::string("none");
}

std::string patch_text(const OscillatorPatch& p) {
  return debug_record("OscillatorPatch", {{"cycles", opt(p.cycles)},
                                          {"phase_offset", opt(p.phase_offset)},
                                          {"speed", opt(p.speed)},
                                          {"level", opt(p.level)},
                                          {"exponent", opt(p.exponent)},
                                          {"pulse_width", opt(p.pulse_width)},
                                          {"waveform", opt(p.waveform)},
                                          {"phase_mod_sync", opt(p.phase_mod_sync)},
                                          {"phase_mod_sync_rate", opt(p.phase_mod_sync_rate)},
                                          {"phase_speed_hz", opt(p.phase_speed_hz)},
                                          {"spread", opt(p.spread)},
                                          {"phase_bpm_sync", opt(p.phase_bpm_sync)},
                                          {"phase_bpm_sync_rate", opt(p.phase_bpm_sync_rate)}});
}
std::string patch_text(const AudioPatch& p) {
  return debug_record("AudioPatch", {{"mode", opt(p.mode)},
                                     {"channel", opt(p.channel)},
                                     {"gain", opt(p.gain)},
                                     {"fall", opt(p.fall)},
                                     {"freq_low", opt(p.freq_low)},
                                     {"freq_high", opt(p.freq_high)},
                                     {"waveform_window_ms", opt(p.waveform_window_ms)}});
}
std::string patch_text(const EnvelopePatch& p) {
  return debug_record("EnvelopePatch", {{"duration", opt(p.duration)}, {"keyframes", opt(p.keyframes)}});
}
std::string patch_text(const SequencerPatch& p) {
  return debug_record("SequencerPatch", {{"beats", opt(p.beats)},
                                         {"keyframes", opt(p.keyframes)},
                                         {"rate_sync_rate", opt(p.rate_sync_rate)},
                                         {"bipolar", opt(p.bipolar)},
                                         {"snap", opt(p.snap)},
                                         {"seed", opt(p.seed)}});
}
std::string patch_text(const NoisePatch& p) {
  return debug_record("NoisePatch", {{"detail", opt(p.detail)},
                                     {"speed", opt(p.speed)},
                                     {"level", opt(p.level)},
                                     {"seed", opt(p.seed)},
                                     {"sync_across_lasers", opt(p.sync_across_lasers)}});
}

std::string connected_text(std::string_view name, const ModulatorConfig& config,
                           const ModulationTarget& target, std::optional<std::uint64_t> layer_id,
                           float amount) {
  return debug_record(name, {{"config", to_string(config)},
                             {"target", to_string(target)},
                             {"layer_id", optional_id(layer_id)},
                             {"amount", debug_text(amount)}});
}

}  // namespace

std::optional<ModulatorPatch> ModulatorPatch::between(const Modulator& from, const Modulator& to) {
  if (from.mode != to.mode) return std::nullopt;
  switch (from.mode) {
    case ModulatorType::Oscillator:
      return ModulatorPatch{oscillator_diff(from.oscillator, to.oscillator)};
    case ModulatorType::Audio:
      return ModulatorPatch{audio_diff(from.audio_params, to.audio_params)};
    case ModulatorType::Envelope:
      return ModulatorPatch{envelope_diff(from.envelope_params, to.envelope_params)};
    case ModulatorType::Sequencer:
      return ModulatorPatch{sequencer_diff(from.sequencer_params, to.sequencer_params)};
    case ModulatorType::Noise:
      return ModulatorPatch{noise_diff(from.noise_params, to.noise_params)};
  }
  return std::nullopt;
}

std::expected<ModulatorPatch, json::Error> read_modulator_patch(ModulatorType kind, const json::Value& v) {
  switch (kind) {
    case ModulatorType::Oscillator:
      return read_patch<OscillatorPatch>(kOscillatorPatch, v);
    case ModulatorType::Audio:
      return read_patch<AudioPatch>(kAudioPatch, v);
    case ModulatorType::Envelope:
      return read_patch<EnvelopePatch>(kEnvelopePatch, v);
    case ModulatorType::Sequencer:
      return read_patch<SequencerPatch>(kSequencerPatch, v);
    case ModulatorType::Noise:
      return read_patch<NoisePatch>(kNoisePatch, v);
  }
  return read_patch<NoisePatch>(kNoisePatch, v);
}

std::string to_string(const ModulatorConfig& c) {
  return std::string(name(c.kind())) + "(" +
         std::visit([](const auto& settings) { return to_string(settings); }, c.config) + ")";
}

std::string to_string(const ModulatorPatch& p) {
  return std::string(name(p.kind())) + "(" +
         std::visit([](const auto& x) { return patch_text(x); }, p.patch) + ")";
}

std::string to_string(const ModulationEdit& e) {
  using E = ModulationEdit;
  return std::visit(
      [](const auto& op) -> std::string {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, E::AddModulator>) {
          return debug_record("AddModulator", {{"config", to_string(op.config)}});
        } else if constexpr (std::is_same_v<T, E::AddConnectedModulator>) {
          return connected_text("AddConnectedModulator", op.config, op.target, op.layer_id, op.amount);
        } else if constexpr (std::is_same_v<T, E::EnsureConnectedModulator>) {
          return connected_text("EnsureConnectedModulator", op.config, op.target, op.layer_id, op.amount);
        } else if constexpr (std::is_same_v<T, E::PatchModulator>) {
          return debug_record("PatchModulator", {{"modulator_id", debug_text(op.modulator_id)},
                                                 {"patch", to_string(op.patch)}});
        } else if constexpr (std::is_same_v<T, E::RemoveModulator>) {
          return debug_record("RemoveModulator", {{"modulator_id", debug_text(op.modulator_id)}});
        } else if constexpr (std::is_same_v<T, E::AddRouting>) {
          return debug_record("AddRouting", {{"source_id", debug_text(op.source_id)},
                                             {"target", to_string(op.target)},
                                             {"layer_id", optional_id(op.layer_id)},
                                             {"amount", debug_text(op.amount)},
                                             {"invert", debug_text(op.invert)},
                                             {"curve", debug_optional(op.curve)}});
        } else if constexpr (std::is_same_v<T, E::PlaceRouting>) {
          std::string ids = "[";
          for (std::size_t i = 0; i < op.remove_routing_ids.size(); ++i)
            ids += (i ? ", " : "") + debug_text(op.remove_routing_ids[i]);
          return debug_record("PlaceRouting", {{"remove_routing_ids", ids + "]"},
                                               {"source_id", debug_text(op.source_id)},
                                               {"target", to_string(op.target)},
                                               {"layer_id", optional_id(op.layer_id)},
                                               {"amount", debug_text(op.amount)}});
        } else if constexpr (std::is_same_v<T, E::UpdateRouting>) {
          const std::string curve = !op.curve ? "none" : *op.curve ? to_string(**op.curve) : "remove";
          const std::string layer = !op.layer_id ? "none" : *op.layer_id ? debug_text(**op.layer_id) : "all";
          return debug_record("UpdateRouting", {{"routing_id", debug_text(op.routing_id)},
                                                {"amount", opt(op.amount)},
                                                {"invert", opt(op.invert)},
                                                {"curve", curve},
                                                {"target_owner", opt(op.target_owner)},
                                                {"target_param", opt(op.target_param)},
                                                {"layer_id", layer}});
        } else {
          return debug_record("RemoveRouting", {{"routing_id", debug_text(op.routing_id)}});
        }
      },
      e.edit);
}

}  // namespace quorvexia::engine::clip
