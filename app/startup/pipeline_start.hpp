#pragma once

// Starting the show thread: the start configuration built from the
// configuration files and the launch flags, and the commands sent right
// after the start, before anything else reaches the show. The project
// follows later from the caller.
//
// Thread ownership: the thread that starts the pipeline; both run once per
// process, in the order: choose the start-up project, `pipeline_config`,
// `PipelineHandle::start`, `send_startup_commands`.

#include <optional>
#include <vector>

#include "app/config/app_prefs.hpp"
#include "engine/config_file/lasers_config.hpp"
#include "runtime/dac/virtual_dac.hpp"
#include "runtime/laser_receiver/unit_id.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/prefs/midi_config.hpp"
#include "runtime/prefs/osc_config.hpp"

namespace quorvexia::runtime {
class PipelineHandle;
}  // namespace quorvexia::runtime

namespace quorvexia::app::startup {

// The show thread's start configuration: no clips and no selection (the
// project is sent later), the laser setup, MIDI ports and mappings, audio
// input, DAC types (with the virtual type when `virtual_dacs` asks for
// virtual DACs; the preferences keep their own list), the receiver's unit
// id, and the preferences' frame rate unchanged. Reads its inputs only.
runtime::PipelineConfig pipeline_config(const AppPrefs& prefs,
                                        const engine::config_file::LasersConfig& lasers,
                                        const runtime::MidiConfig& midi,
                                        const runtime::laser_receiver::UnitId& unit_id, bool uncapped_fps,
                                        const std::optional<runtime::dac::VirtualDacConfig>& virtual_dacs);

// The start-up commands in sending order: the OSC mapping list always; then
// only what the settings switch on: OSC, DMX input, the PONK interface,
// audio-track analysis off, and with LTC as the timecode source its device,
// frame-rate override, channel (when not 0), free-wheel time and
// keep-running switch. Settings left out keep the show thread's defaults.
std::vector<runtime::PipelineCommand> startup_commands(const AppPrefs& prefs, const runtime::OscConfig& osc);

// Sends `startup_commands` in order. Call it right after
// `PipelineHandle::start`, before any other command is sent; it never
// blocks.
void send_startup_commands(const runtime::PipelineHandle& handle, const AppPrefs& prefs,
                           const runtime::OscConfig& osc);

}  // namespace quorvexia::app::startup
