// Legacy parameter values, mixers and oscillators.
#include "engine/project/legacy/params.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/clip/param_metadata.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::project::legacy {
namespace {

const log::Logger& mixers_log() {
  static const auto& logger = log::get("quorvexia_engine::project::legacy::mixers");
  return logger;
}
const log::Logger& clip_params_log() {
  static const auto& logger = log::get("quorvexia_engine::project::legacy::clip_params");
  return logger;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A float truncated to a count; negative and NaN give 0, beyond the range
// saturates.
std::uint64_t truncated(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

clip::ModulationRouting routing(std::uint64_t source, const clip::ParameterOwner& owner,
                                clip::ParameterType type, float amount) {
  return clip::ModulationRouting{0, source, {owner, type}, std::nullopt, amount, false, std::nullopt};
}

}  // namespace

float get_param_value(const Param& param, const ConstantMixers& constants, clip::ParameterType type) {
  if (!param.modulator) return param.value;
  const auto found = constants.find(*param.modulator);
  if (found == constants.end()) return param.value;
  const clip::ParameterMetadata meta = clip::metadata(type);
  const float s = meta.multiplier;
  const float lo = meta.min * s;
  const float hi = meta.max * s;
  const float v = (meta.max - meta.min) * s * (found->second / 100.0f) + param.value;
  return std::clamp(v, lo, hi);
}

void maybe_add_routing(std::vector<clip::ModulationRouting>& routings, const Param& param,
                       const clip::ParameterOwner& owner, clip::ParameterType type, const ModulatorIds& ids,
                       const ReplacementMixers& replacements) {
  if (!param.modulator) return;
  if (const auto mixer = replacements.find(*param.modulator); mixer != replacements.end()) {
    const auto& [source, amount] = mixer->second;
    if (const auto id = ids.find(source); id != ids.end())
      routings.push_back(routing(id->second, owner, type, amount));
    else
      mixers_log().warn("Mixer replacement references unknown modulator ID: {}", source);
    return;
  }
  if (const auto id = ids.find(*param.modulator); id != ids.end()) {
    routings.push_back(routing(id->second, owner, type, 1.0f));
    return;
  }
  mixers_log().warn("Parameter references unknown modulator ID: {}", *param.modulator);
}

clip::WaveformType convert_waveform(std::string_view text) {
  const std::string name = lower(text);
  if (name == "sine") return clip::WaveformType::Sine;
  if (name == "triangle") return clip::WaveformType::Triangle;
  if (name == "square") return clip::WaveformType::Square;
  if (name == "saw" || name == "sawtooth" || name == "line") return clip::WaveformType::Saw;
  clip_params_log().warn("Unknown waveform type: {}, defaulting to Sine", text);
  return clip::WaveformType::Sine;
}

clip::SyncRate legacy_sync_rate(float value) {
  const std::uint64_t k = std::max<std::uint64_t>(truncated(value), 1);
  if (k > 9) return clip::SyncRate::Bpm;
  return static_cast<clip::SyncRate>(k + 1);
}

clip::Oscillator convert_oscillator(const LegacyOscillator& osc, const ConstantMixers& constants) {
  using T = clip::ParameterType;
  clip::Oscillator out;
  out.cycles = get_param_value(osc.freq, constants, T::OscCycles);
  out.phase_offset = get_param_value(osc.phaseOffset, constants, T::OscPhase);
  const float phase_mod = get_param_value(osc.phaseMod, constants, T::PhasorSpeedHz);
  out.speed = phase_mod;
  out.level = get_param_value(osc.level, constants, T::OscLevel) / 100.0f;
  out.exponent = get_param_value(osc.exponent, constants, T::OscExponent) / 100.0f;
  out.pulse_width = get_param_value(osc.pulseWidth, constants, T::OscPulseWidth) / 100.0f;
  const float ratio = phase_mod / 200.0f;
  out.phase_speed_hz = 40.0f * ratio * ratio * ratio;
  out.spread = 0.0f;
  out.waveform = convert_waveform(osc.waveform);
  out.phase_mod_sync = out.phase_bpm_sync = osc.phaseModSync;
  out.phase_mod_sync_rate = out.phase_bpm_sync_rate = legacy_sync_rate(osc.phaseModSyncRate.value);
  if (lower(osc.waveform) == "line") {
    // A line is one static sweep.
    out.cycles = 1.0f;
    out.phase_offset = 0.0f;
    out.speed = 0.0f;
    out.phase_speed_hz = 0.0f;
    out.phase_mod_sync = out.phase_bpm_sync = false;
    out.phase_mod_sync_rate = out.phase_bpm_sync_rate = clip::SyncRate::Bpm;
  }
  return out;
}

std::vector<clip::ModulationRouting> collect_oscillator_routings(const LegacyOscillator& osc,
                                                                 const clip::ParameterOwner& owner,
                                                                 const ModulatorIds& ids,
                                                                 const ReplacementMixers& replacements) {
  using T = clip::ParameterType;
  std::vector<clip::ModulationRouting> out;
  maybe_add_routing(out, osc.level, owner, T::OscLevel, ids, replacements);
  maybe_add_routing(out, osc.freq, owner, T::OscCycles, ids, replacements);
  maybe_add_routing(out, osc.exponent, owner, T::OscExponent, ids, replacements);
  maybe_add_routing(out, osc.pulseWidth, owner, T::OscPulseWidth, ids, replacements);
  maybe_add_routing(out, osc.phaseOffset, owner, T::OscPhase, ids, replacements);
  maybe_add_routing(out, osc.phaseMod, owner, T::PhasorSpeedHz, ids, replacements);
  return out;
}

}  // namespace quorvexia::engine::project::legacy
