// The output-group commands: which clip a group shows, at which opacity, to
// which lasers, through which effects and with which DMX patch, and the
// group selections.
#pragma once

#include <cstdint>

namespace quorvexia::runtime {
class Pipeline;
struct OutputGroupCommand;
}  // namespace quorvexia::runtime

namespace quorvexia::runtime::handlers {

// Carries out one command; true when the project document changed.
bool dispatch_output_group_command(Pipeline& p, OutputGroupCommand command);

// Drops the group's DMX patch; the shared map is copied only when there is
// an entry to remove. True when one was removed.
bool remove_group_dmx_patch(Pipeline& p, std::uint32_t group);

// The active cue's and the timeline's group assignments again.
void refresh_routing_assignments(Pipeline& p);

// The groups' effect state to controllers, with the selected group.
void send_output_group_fx_feedback(Pipeline& p);

// Every laser of the group, in order; nothing for a missing group.
void bump_output_group_laser_epochs(Pipeline& p, std::uint32_t group);

}  // namespace quorvexia::runtime::handlers
