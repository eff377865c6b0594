// Legacy parameters as current values and routings: constant mixers folded
// into values, mixers of one modulated input replaced by that input's
// modulator, and legacy oscillators as current oscillators.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/clip/modulation/routings.hpp"
#include "engine/clip/oscillator.hpp"
#include "engine/project/legacy/schema.hpp"

namespace quorvexia::engine::project::legacy {

// Mixer id -> the constant a mixer of unmodulated inputs gives.
using ConstantMixers = std::map<std::string, float, std::less<>>;
// Mixer id -> (its one modulated input's modulator id, amount).
using ReplacementMixers = std::map<std::string, std::pair<std::string, float>, std::less<>>;
// Legacy modulator id -> converted modulator id.
using ModulatorIds = std::map<std::string, std::uint64_t, std::less<>>;

// The stored value, or with a constant mixer its share of the parameter's
// display range added, clamped to it.
float get_param_value(const Param& param, const ConstantMixers& constants, clip::ParameterType type);

// Appends the routing of a modulated parameter (amount 1, or the replacement
// mixer's amount); a reference to no converted modulator is logged.
void maybe_add_routing(std::vector<clip::ModulationRouting>& routings, const Param& param,
                       const clip::ParameterOwner& owner, clip::ParameterType type, const ModulatorIds& ids,
                       const ReplacementMixers& replacements);

clip::WaveformType convert_waveform(std::string_view text);
clip::Oscillator convert_oscillator(const LegacyOscillator& osc, const ConstantMixers& constants);
std::vector<clip::ModulationRouting> collect_oscillator_routings(const LegacyOscillator& osc,
                                                                 const clip::ParameterOwner& owner,
                                                                 const ModulatorIds& ids,
                                                                 const ReplacementMixers& replacements);

// The tempo-locked rate a legacy rate number stands for.
clip::SyncRate legacy_sync_rate(float value);

}  // namespace quorvexia::engine::project::legacy
