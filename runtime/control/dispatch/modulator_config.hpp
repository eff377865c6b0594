#pragma once

// A modulator configured from a control client's JSON object, in two ways:
// the initial configuration of a new modulator, written into a scratch
// modulator on a copy of the clip, and the partial configuration of an
// existing one, which only becomes a patch for the update edit. Neither
// bounds a value: the engine's modulator check on the clip copy does.
//
// Thread ownership: the host thread.

#include <cstdint>
#include <expected>

#include "engine/clip/edit/modulation_edit.hpp"
#include "engine/json/fwd.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::engine::clip {
struct Clip;
}

namespace quorvexia::runtime::modulation {

// Writes the configuration into the modulator `modulator_id` of `scratch`.
// An Oscillator takes seven keys ("cycles", "level", "phase_offset",
// "exponent", "pulse_width", "phase_speed_hz", "waveform"), any other key
// refused; a numeric key whose value is no number keeps the default. The
// other kinds read the object as their whole settings record (unknown keys
// ignored, missing optional keys at the record's defaults). The caller has
// checked that `config` is an object.
std::expected<void, ControlError> apply_modulator_config(engine::clip::Clip& scratch,
                                                         std::uint64_t modulator_id,
                                                         engine::clip::ModulatorType type,
                                                         const engine::json::Value& config);

// The patch of that kind: every key optional, null keeps the setting, an
// unknown key refused: "invalid {type} modulator config: {reader's text}".
std::expected<engine::clip::ModulatorPatch, ControlError> patch_from_config(engine::clip::ModulatorType type,
                                                                            engine::json::Value config);

}  // namespace quorvexia::runtime::modulation
