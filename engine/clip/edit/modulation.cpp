// Modulation edits: validity of modulator settings, amounts and curves, and
// the nine operations, each all or nothing.
#include <algorithm>
#include <cmath>

#include "engine/clip/edit/modulation_edit.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/clip/param_table.hpp"

namespace quorvexia::engine::clip {

namespace {

using P = ParameterType;

bool amount_ok(float amount) { return std::isfinite(amount) && std::fabs(amount) <= 10.0f; }

bool unit(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

bool keyframes_ok(const KeyframeList& keyframes) {
  return std::ranges::all_of(keyframes, [](const SequencerKeyframe& k) {
    return unit(k.phase) && unit(k.value) && (!k.random || (unit(k.random->min) && unit(k.random->max)));
  });
}

bool curve_ok(const RemapCurve& curve) {
  if (curve.keyframes.empty()) return false;
  for (std::size_t i = 0; i < curve.keyframes.size(); ++i) {
    const SequencerKeyframe& k = curve.keyframes[i];
    if (!unit(k.phase) || !unit(k.value)) return false;
    if (i > 0 && k.phase < curve.keyframes[i - 1].phase) return false;
  }
  return true;
}

bool non_negative(float v) { return std::isfinite(v) && v >= 0.0f; }

bool settings_ok(const Oscillator& o) {
  return param_value_is_valid(P::OscCycles, o.cycles) && param_value_is_valid(P::OscPhase, o.phase_offset) &&
         std::isfinite(o.speed) && param_value_is_valid(P::OscLevel, o.level) &&
         param_value_is_valid(P::OscExponent, o.exponent) &&
         param_value_is_valid(P::OscPulseWidth, o.pulse_width) &&
         param_value_is_valid(P::PhasorSpeedHz, o.phase_speed_hz) &&
         param_value_is_valid(P::PhasorSpread, o.spread);
}
bool settings_ok(const AudioParams& a) {
  return non_negative(a.gain) && non_negative(a.fall) && non_negative(a.freq_low) &&
         std::isfinite(a.freq_high) && a.freq_high >= a.freq_low && std::isfinite(a.waveform_window_ms) &&
         a.waveform_window_ms > 0.0f;
}
bool settings_ok(const EnvelopeParams& e) {
  return param_value_is_valid(P::EnvelopeDuration, e.duration) && keyframes_ok(e.keyframes);
}
bool settings_ok(const SequencerParams& s) { return s.beats != 0 && keyframes_ok(s.keyframes); }
bool settings_ok(const NoiseParams& n) {
  return param_value_is_valid(P::NoiseDetail, n.detail) && param_value_is_valid(P::NoiseSpeed, n.speed) &&
         param_value_is_valid(P::NoiseLevel, n.level);
}

bool has_modulator(const ClipModulationState& state, std::uint64_t id) {
  return std::ranges::find(state.modulators, id, &Modulator::id) != state.modulators.end();
}

bool has_layer(const LayerList& layers, std::optional<std::uint64_t> layer_id) {
  return !layer_id || layers.find(*layer_id) != nullptr;
}

// Same owner (a modulator owner: same kind and position), same parameter
// and the same layer scope.
bool same_target_and_scope(const ModulationRouting& r, const ModulationTarget& target,
                           std::optional<std::uint64_t> layer_id) {
  return r.target == target && r.layer_id == layer_id;
}

template <class Patch, class Settings>
void apply_field(const std::optional<Patch>& field, Settings& into) {
  if (field) into = *field;
}

void apply_patch(Modulator& m, const ModulatorPatch& patch) {
  std::visit(
      [&m](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, OscillatorPatch>) {
          Oscillator& o = m.oscillator;
          apply_field(p.cycles, o.cycles);
          apply_field(p.phase_offset, o.phase_offset);
          apply_field(p.speed, o.speed);
          apply_field(p.level, o.level);
          apply_field(p.exponent, o.exponent);
          apply_field(p.pulse_width, o.pulse_width);
          apply_field(p.waveform, o.waveform);
          apply_field(p.phase_mod_sync, o.phase_mod_sync);
          apply_field(p.phase_mod_sync_rate, o.phase_mod_sync_rate);
          apply_field(p.phase_speed_hz, o.phase_speed_hz);
          apply_field(p.spread, o.spread);
          apply_field(p.phase_bpm_sync, o.phase_bpm_sync);
          apply_field(p.phase_bpm_sync_rate, o.phase_bpm_sync_rate);
        } else if constexpr (std::is_same_v<T, AudioPatch>) {
          AudioParams& a = m.audio_params;
          apply_field(p.mode, a.mode);
          apply_field(p.channel, a.channel);
          apply_field(p.gain, a.gain);
          apply_field(p.fall, a.fall);
          apply_field(p.freq_low, a.freq_low);
          apply_field(p.freq_high, a.freq_high);
          apply_field(p.waveform_window_ms, a.waveform_window_ms);
        } else if constexpr (std::is_same_v<T, EnvelopePatch>) {
          apply_field(p.duration, m.envelope_params.duration);
          apply_field(p.keyframes, m.envelope_params.keyframes);
        } else if constexpr (std::is_same_v<T, SequencerPatch>) {
          SequencerParams& s = m.sequencer_params;
          apply_field(p.beats, s.beats);
          apply_field(p.keyframes, s.keyframes);
          apply_field(p.rate_sync_rate, s.rate_sync_rate);
          apply_field(p.bipolar, s.bipolar);
          apply_field(p.snap, s.snap);
          apply_field(p.seed, s.seed);
        } else {
          NoiseParams& n = m.noise_params;
          apply_field(p.detail, n.detail);
          apply_field(p.speed, n.speed);
          apply_field(p.level, n.level);
          apply_field(p.seed, n.seed);
          apply_field(p.sync_across_lasers, n.sync_across_lasers);
        }
      },
      patch.patch);
}

// The settings of the modulator's own kind, as a configuration.
ModulatorConfig config_of(const Modulator& m) {
  switch (m.mode) {
    case ModulatorType::Oscillator:
      return ModulatorConfig{m.oscillator};
    case ModulatorType::Audio:
      return ModulatorConfig{m.audio_params};
    case ModulatorType::Envelope:
      return ModulatorConfig{m.envelope_params};
    case ModulatorType::Sequencer:
      return ModulatorConfig{m.sequencer_params};
    case ModulatorType::Noise:
      return ModulatorConfig{m.noise_params};
  }
  return ModulatorConfig{m.oscillator};
}

ClipEditError identity_error(const ModulationIdentityError&) { return ClipEditError::IdentityExhausted{}; }

std::expected<EditOutcome, ClipEditError> add_connected(Clip& clip, const ModulatorConfig& config,
                                                        const ModulationTarget& target,
                                                        std::optional<std::uint64_t> layer_id, float amount) {
  if (!modulator_config_is_valid(config)) return std::unexpected(ClipEditError::TargetRejected{});
  ClipModulationState copy = clip.modulation;
  auto id = add_modulator(copy, config);
  if (!id) return std::unexpected(id.error());
  std::vector<std::uint64_t> taken_over;
  for (const ModulationRouting& r : copy.routings)
    if (same_target_and_scope(r, target, layer_id)) taken_over.push_back(r.id);
  auto placed = place_routing(clip.layers, copy, taken_over, *id, amount, target, layer_id);
  if (!placed) return std::unexpected(placed.error());
  clip.modulation = std::move(copy);
  return EditOutcome{*id};
}

}  // namespace

bool param_value_is_valid(ParameterType param, float value) {
  const ParameterMetadata m = metadata(param);
  return std::isfinite(value) && value >= m.min && value <= m.max;
}

bool modulator_config_is_valid(const ModulatorConfig& config) {
  return std::visit([](const auto& settings) { return settings_ok(settings); }, config.config);
}

std::expected<std::uint64_t, ClipEditError> add_modulator(ClipModulationState& state,
                                                          const ModulatorConfig& config) {
  auto added = state.try_add_modulator(config.kind());
  if (!added) return std::unexpected(identity_error(added.error()));
  Modulator& m = **added;
  std::visit(
      [&m](const auto& settings) {
        using T = std::decay_t<decltype(settings)>;
        if constexpr (std::is_same_v<T, Oscillator>)
          m.oscillator = settings;
        else if constexpr (std::is_same_v<T, AudioParams>)
          m.audio_params = settings;
        else if constexpr (std::is_same_v<T, EnvelopeParams>)
          m.envelope_params = settings;
        else if constexpr (std::is_same_v<T, SequencerParams>)
          m.sequencer_params = settings;
        else
          m.noise_params = settings;
      },
      config.config);
  return m.id;
}

std::expected<std::uint64_t, ClipEditError> place_routing(
    const LayerList& layers, ClipModulationState& state, const std::vector<std::uint64_t>& remove_routing_ids,
    std::uint64_t source_id, float amount, const ModulationTarget& target,
    std::optional<std::uint64_t> layer_id) {
  if (!amount_ok(amount)) return std::unexpected(ClipEditError::TargetRejected{});
  if (!has_modulator(state, source_id)) return std::unexpected(ClipEditError::ModulatorNotFound{});
  if (!is_valid_routing_target(state, target.owner, target.param))
    return std::unexpected(ClipEditError::TargetRejected{});
  if (!has_layer(layers, layer_id)) return std::unexpected(ClipEditError::LayerNotFound{});
  for (std::size_t i = 0; i < remove_routing_ids.size(); ++i) {
    const std::uint64_t id = remove_routing_ids[i];
    const bool repeated = std::find(remove_routing_ids.begin(), remove_routing_ids.begin() + i, id) !=
                          remove_routing_ids.begin() + i;
    if (repeated || std::ranges::find(state.routings, id, &ModulationRouting::id) == state.routings.end())
      return std::unexpected(ClipEditError::RoutingNotFound{});
  }
  std::erase_if(state.routings, [&](const ModulationRouting& r) {
    return std::ranges::find(remove_routing_ids, r.id) != remove_routing_ids.end();
  });
  keep_last_per_slot(state.routings);
  auto added = state.try_add_routing(source_id, target, layer_id, amount);
  if (!added) return std::unexpected(identity_error(added.error()));
  return (*added)->id;
}

std::expected<EditOutcome, ClipEditError> apply_modulation(Clip& clip, const ModulationEdit& edit) {
  using E = ModulationEdit;
  ClipModulationState& state = clip.modulation;
  using Result = std::expected<EditOutcome, ClipEditError>;
  const auto fail = [](ClipEditError e) -> Result { return std::unexpected(std::move(e)); };
  return std::visit(
      [&](const auto& op) -> Result {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, E::AddModulator>) {
          if (!modulator_config_is_valid(op.config)) return fail(ClipEditError::TargetRejected{});
          auto id = add_modulator(state, op.config);
          if (!id) return fail(id.error());
          return EditOutcome{*id};
        } else if constexpr (std::is_same_v<T, E::AddConnectedModulator>) {
          return add_connected(clip, op.config, op.target, op.layer_id, op.amount);
        } else if constexpr (std::is_same_v<T, E::EnsureConnectedModulator>) {
          const bool connected = std::ranges::any_of(state.routings, [&](const ModulationRouting& r) {
            return same_target_and_scope(r, op.target, op.layer_id);
          });
          if (connected) return EditOutcome{};
          return add_connected(clip, op.config, op.target, op.layer_id, op.amount);
        } else if constexpr (std::is_same_v<T, E::PatchModulator>) {
          const auto it = std::ranges::find(state.modulators, op.modulator_id, &Modulator::id);
          if (it == state.modulators.end()) return fail(ClipEditError::ModulatorNotFound{});
          if (op.patch.kind() != it->mode) return fail(ClipEditError::ModulatorModeMismatch{});
          Modulator patched = *it;
          apply_patch(patched, op.patch);
          if (!modulator_config_is_valid(config_of(patched))) return fail(ClipEditError::TargetRejected{});
          *it = std::move(patched);
          return EditOutcome{};
        } else if constexpr (std::is_same_v<T, E::RemoveModulator>) {
          if (!state.remove_modulator(op.modulator_id)) return fail(ClipEditError::ModulatorNotFound{});
          clip.macros.remove_modulator_params(op.modulator_id);
          return EditOutcome{};
        } else if constexpr (std::is_same_v<T, E::AddRouting>) {
          if (!amount_ok(op.amount)) return fail(ClipEditError::TargetRejected{});
          if (op.curve && !curve_ok(*op.curve)) return fail(ClipEditError::TargetRejected{});
          if (!has_modulator(state, op.source_id)) return fail(ClipEditError::ModulatorNotFound{});
          if (!is_valid_routing_target(state, op.target.owner, op.target.param))
            return fail(ClipEditError::TargetRejected{});
          if (!has_layer(clip.layers, op.layer_id)) return fail(ClipEditError::LayerNotFound{});
          auto added = state.try_add_routing(op.source_id, op.target, op.layer_id, op.amount);
          if (!added) return fail(identity_error(added.error()));
          (*added)->invert = op.invert;
          (*added)->curve = op.curve;
          return EditOutcome{(*added)->id};
        } else if constexpr (std::is_same_v<T, E::PlaceRouting>) {
          ClipModulationState copy = state;
          auto id = place_routing(clip.layers, copy, op.remove_routing_ids, op.source_id, op.amount,
                                  op.target, op.layer_id);
          if (!id) return fail(id.error());
          state = std::move(copy);
          return EditOutcome{*id};
        } else if constexpr (std::is_same_v<T, E::UpdateRouting>) {
          if (op.amount && !amount_ok(*op.amount)) return fail(ClipEditError::TargetRejected{});
          if (op.curve && *op.curve && !curve_ok(**op.curve)) return fail(ClipEditError::TargetRejected{});
          const auto it = std::ranges::find(state.routings, op.routing_id, &ModulationRouting::id);
          if (it == state.routings.end()) return fail(ClipEditError::RoutingNotFound{});
          if (op.target_owner || op.target_param) {
            const ParameterOwner owner = op.target_owner.value_or(it->target.owner);
            const ParameterType param = op.target_param.value_or(it->target.param);
            if (!is_valid_routing_target(state, owner, param)) return fail(ClipEditError::TargetRejected{});
          }
          if (op.layer_id && !has_layer(clip.layers, *op.layer_id))
            return fail(ClipEditError::LayerNotFound{});
          RoutingUpdate update;
          update.routing_id = op.routing_id;
          update.amount = op.amount;
          update.invert = op.invert;
          if (op.curve) {
            if (*op.curve)
              update.curve = **op.curve;
            else
              update.curve = RoutingUpdate::RemoveCurve{};
          }
          update.owner = op.target_owner;
          update.param = op.target_param;
          if (op.layer_id)
            update.layer = *op.layer_id ? LayerScope::specific(**op.layer_id) : LayerScope::all();
          if (!state.edit_routings(update)) return fail(ClipEditError::RoutingNotFound{});
          return EditOutcome{};
        } else {
          const auto removed = std::erase_if(
              state.routings, [&](const ModulationRouting& r) { return r.id == op.routing_id; });
          if (removed == 0) return fail(ClipEditError::RoutingNotFound{});
          return EditOutcome{};
        }
      },
      edit.edit);
}

std::optional<ModulationEdit> spectrum_bars_audio_edit(const ClipModulationState& state,
                                                       std::uint64_t layer_id) {
  const ModulationTarget bars{ParameterOwner::of(OwnerKind::Shape), ParameterType::ShapeBarLevel};
  const bool routed = std::ranges::any_of(
      state.routings, [&](const ModulationRouting& r) { return same_target_and_scope(r, bars, layer_id); });
  if (routed) return std::nullopt;
  AudioParams spectrum;
  spectrum.mode = AudioOutputMode::Spectrum;
  return ModulationEdit{
      ModulationEdit::EnsureConnectedModulator{ModulatorConfig{spectrum}, bars, layer_id, 1.0f}};
}

}  // namespace quorvexia::engine::clip
