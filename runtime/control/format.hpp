#pragma once

// Display labels of control targets ("Group 2 FX 1 rate → 3×bpm", "Cue #1"):
// shown in the MIDI learn window, the OSC message log, macro lane names and
// the automation panel. Positions are shown counted from 1; a modulator's
// ordinal is already counted from 1. Labels are never parsed or stored.

#include <string>
#include <string_view>

#include "runtime/control/target.hpp"

namespace quorvexia::runtime {

std::string format_target(const ControlTarget& t);
std::string format_owner(const engine::clip::ParameterOwner& owner);
std::string_view format_param(engine::clip::ParameterType p);
std::string format_cue_param(const CueParam& p);
std::string format_timecode_param(TimecodeParam p);
// A sync rate's label ("3×bpm") or a colour as "#RRGGBB" in upper case.
std::string format_fx_recall_value(const FxRecallValue& v);

}  // namespace quorvexia::runtime
