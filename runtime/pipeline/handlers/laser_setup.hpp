// Laser-setup operations of the control API on the show thread: checked
// again against the live setup, checked for id room, carried out as laser
// and output commands through the dispatcher, answered with a JSON reply.
#pragma once

#include <cstdint>

#include "runtime/pipeline/handlers/command_handlers.hpp"

namespace quorvexia::runtime {
struct LaserConfigExport;
struct ZonePatch;
}  // namespace quorvexia::runtime

namespace quorvexia::runtime::handlers {

LaserSetupReply handle_laser_setup(Pipeline& p, LaserSetupOperation operation);

// Replaces lasers, profiles and output groups as a whole, keeping the
// groups' effect chains by id; every DAC is parked and disarmed first.
void replace_laser_config(Pipeline& p, LaserConfigExport config);

// The zone's corners and power reduction where the patch gives them, then
// one epoch bump of the laser.
void apply_zone(Pipeline& p, std::uint32_t laser_id, std::uint32_t zone_id, const ZonePatch& patch);

}  // namespace quorvexia::runtime::handlers
