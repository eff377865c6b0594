// The modulation edits of a clip: the settings of a modulator to create, the
// patches that change one modulator's settings, the nine operations on a
// clip's modulators and routings, and the functions that check and apply
// them all or nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/clip/edit/edit_error.hpp"
#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

struct Clip;
class LayerList;

// The settings of a new modulator, one alternative per kind in the order of
// ModulatorType.
struct ModulatorConfig {
  std::variant<Oscillator, AudioParams, EnvelopeParams, SequencerParams, NoiseParams> config;
  ModulatorType kind() const { return static_cast<ModulatorType>(config.index()); }
  friend bool operator==(const ModulatorConfig&, const ModulatorConfig&) = default;
};

// Patches: a present field replaces the modulator's setting, an absent one
// keeps it; a present keyframe list replaces the whole list.
struct OscillatorPatch {
  std::optional<float> cycles, phase_offset, speed, level, exponent, pulse_width;
  std::optional<WaveformType> waveform;
  std::optional<bool> phase_mod_sync;
  std::optional<SyncRate> phase_mod_sync_rate;
  std::optional<float> phase_speed_hz, spread;
  std::optional<bool> phase_bpm_sync;
  std::optional<SyncRate> phase_bpm_sync_rate;
  friend bool operator==(const OscillatorPatch&, const OscillatorPatch&) = default;
};
struct AudioPatch {
  std::optional<AudioOutputMode> mode;
  std::optional<std::uint64_t> channel;
  std::optional<float> gain, fall, freq_low, freq_high, waveform_window_ms;
  friend bool operator==(const AudioPatch&, const AudioPatch&) = default;
};
struct EnvelopePatch {
  std::optional<float> duration;
  std::optional<KeyframeList> keyframes;
  friend bool operator==(const EnvelopePatch&, const EnvelopePatch&) = default;
};
struct SequencerPatch {
  std::optional<std::uint8_t> beats;
  std::optional<KeyframeList> keyframes;
  std::optional<SyncRate> rate_sync_rate;
  std::optional<bool> bipolar;
  std::optional<SequencerSnap> snap;
  std::optional<std::uint32_t> seed;
  friend bool operator==(const SequencerPatch&, const SequencerPatch&) = default;
};
struct NoisePatch {
  std::optional<float> detail, speed, level;
  std::optional<std::uint32_t> seed;
  std::optional<bool> sync_across_lasers;
  friend bool operator==(const NoisePatch&, const NoisePatch&) = default;
};

struct ModulatorPatch {
  std::variant<OscillatorPatch, AudioPatch, EnvelopePatch, SequencerPatch, NoisePatch> patch;
  ModulatorType kind() const { return static_cast<ModulatorType>(patch.index()); }

  // The patch that turns `from`'s settings of its kind into `to`'s: a field
  // is present where the two differ (floats by bit pattern, keyframe lists
  // by keyframe equality). None when the kinds differ.
  static std::optional<ModulatorPatch> between(const Modulator& from, const Modulator& to);

  friend bool operator==(const ModulatorPatch&, const ModulatorPatch&) = default;
};

// Reads the new settings a control client sends for a modulator of `kind`:
// every key optional (null leaves the setting), no other key accepted (the
// error names it and lists the record's keys), numbers an f32 cannot hold
// refused.
std::expected<ModulatorPatch, json::Error> read_modulator_patch(ModulatorType kind, const json::Value& v);

struct ModulationEdit {
  struct AddModulator {
    ModulatorConfig config;
    friend bool operator==(const AddModulator&, const AddModulator&) = default;
  };
  // Creates a modulator and routes it to the target, taking the target over
  // from every routing on the same target and scope.
  struct AddConnectedModulator {
    ModulatorConfig config;
    ModulationTarget target;
    std::optional<std::uint64_t> layer_id;
    float amount = 0.0f;
    friend bool operator==(const AddConnectedModulator&, const AddConnectedModulator&) = default;
  };
  // As AddConnectedModulator, unless a routing already drives the target in
  // that scope: then nothing happens.
  struct EnsureConnectedModulator {
    ModulatorConfig config;
    ModulationTarget target;
    std::optional<std::uint64_t> layer_id;
    float amount = 0.0f;
    friend bool operator==(const EnsureConnectedModulator&, const EnsureConnectedModulator&) = default;
  };
  struct PatchModulator {
    std::uint64_t modulator_id = 0;
    ModulatorPatch patch;
    friend bool operator==(const PatchModulator&, const PatchModulator&) = default;
  };
  struct RemoveModulator {
    std::uint64_t modulator_id = 0;
    friend bool operator==(const RemoveModulator&, const RemoveModulator&) = default;
  };
  struct AddRouting {
    std::uint64_t source_id = 0;
    ModulationTarget target;
    std::optional<std::uint64_t> layer_id;
    float amount = 0.0f;
    bool invert = false;
    std::optional<RemapCurve> curve;
    friend bool operator==(const AddRouting&, const AddRouting&) = default;
  };
  struct PlaceRouting {
    std::vector<std::uint64_t> remove_routing_ids;
    std::uint64_t source_id = 0;
    ModulationTarget target;
    std::optional<std::uint64_t> layer_id;
    float amount = 0.0f;
    friend bool operator==(const PlaceRouting&, const PlaceRouting&) = default;
  };
  // Absent fields keep the routing's value; `curve` present without a
  // curve removes it, `layer_id` present without an id means all layers.
  struct UpdateRouting {
    std::uint64_t routing_id = 0;
    std::optional<float> amount;
    std::optional<bool> invert;
    std::optional<std::optional<RemapCurve>> curve;
    std::optional<ParameterOwner> target_owner;
    std::optional<ParameterType> target_param;
    std::optional<std::optional<std::uint64_t>> layer_id;
    friend bool operator==(const UpdateRouting&, const UpdateRouting&) = default;
  };
  struct RemoveRouting {
    std::uint64_t routing_id = 0;
    friend bool operator==(const RemoveRouting&, const RemoveRouting&) = default;
  };

  using Variant = std::variant<AddModulator, AddConnectedModulator, EnsureConnectedModulator, PatchModulator,
                               RemoveModulator, AddRouting, PlaceRouting, UpdateRouting, RemoveRouting>;
  Variant edit;

  ModulationEdit();
  template <class E>
  requires std::is_constructible_v<Variant, E&&> ModulationEdit(E&& e) : edit(std::forward<E>(e)) {}
  // Out of line: the alternatives hold keyframe lists and curves.
  ModulationEdit(const ModulationEdit&);
  ModulationEdit(ModulationEdit&&) noexcept;
  ModulationEdit& operator=(const ModulationEdit&);
  ModulationEdit& operator=(ModulationEdit&&) noexcept;
  ~ModulationEdit();

  friend bool operator==(const ModulationEdit&, const ModulationEdit&);
};

// Diagnostic texts: the alternative's name and its fields in order, e.g.
// "RemoveRouting { routing_id: 5 }", "Noise(NoisePatch { detail: Some(0.5), ... })".
std::string to_string(const ModulatorConfig& c);
std::string to_string(const ModulatorPatch& p);
std::string to_string(const ModulationEdit& e);

// Finite and within the type's range, both ends included.
bool param_value_is_valid(ParameterType param, float value);
// Whether the settings of the new modulator are in range.
bool modulator_config_is_valid(const ModulatorConfig& config);
// Adds a modulator with that (checked) configuration; its id, or
// IdentityExhausted with the state unchanged.
std::expected<std::uint64_t, ClipEditError> add_modulator(ClipModulationState& state,
                                                          const ModulatorConfig& config);
// Removes the routings by id, then appends the new routing on its slot, on
// the state given (the caller keeps the original until it succeeds).
std::expected<std::uint64_t, ClipEditError> place_routing(
    const LayerList& layers, ClipModulationState& state, const std::vector<std::uint64_t>& remove_routing_ids,
    std::uint64_t source_id, float amount, const ModulationTarget& target,
    std::optional<std::uint64_t> layer_id);

// Applies one modulation edit; a refused edit leaves the clip's modulation,
// macros and layers exactly as they were.
std::expected<EditOutcome, ClipEditError> apply_modulation(Clip& clip, const ModulationEdit& edit);

// The edit that lets a layer's spectrum bars follow the audio spectrum: a
// spectrum audio modulator routed at full amount to the layer's bar level.
// None when a routing already drives that layer's bar level.
std::optional<ModulationEdit> spectrum_bars_audio_edit(const ClipModulationState& state,
                                                       std::uint64_t layer_id);

}  // namespace quorvexia::engine::clip
