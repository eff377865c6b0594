// The laser commands: adding, copying, renaming and removing lasers, their
// DACs, output geometry, extra outputs, profile assignment and blind zones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvexia::runtime {
class Pipeline;
struct LaserCommand;
}  // namespace quorvexia::runtime

namespace quorvexia::runtime::handlers {

// Carries out one command; refusals are log records only.
void handle_laser_command(Pipeline& p, LaserCommand command);

// Whether a laser may take the DAC: always with a profile or without a DAC;
// a discovered sound-card DAC only while its default profile can be had.
bool can_assign_dac(Pipeline& p, bool laser_has_profile, const std::optional<std::string>& dac_name);

// A device of exactly that name and of the sound-card type is known now.
bool is_discovered_avb_dac(Pipeline& p, const std::string& dac_name);

// Every managed DAC gets a park frame and is disarmed: the setup that
// shapes their output is about to change as a whole.
void park_all_for_config_change(Pipeline& p);

}  // namespace quorvexia::runtime::handlers
