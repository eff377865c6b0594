// Names of the control error codes and the debug form of a control error.
#include "runtime/control/dispatch/error.hpp"

#include <array>

#include <fmt/format.h>

namespace quorvexia::runtime {

namespace {
struct ErrorCodeNames {
  std::string_view name;
  std::string_view wire;
};
constexpr std::array<ErrorCodeNames, kErrorCodeCount> kErrorCodeNames{{
    {"InvalidJson", "invalid_json"},
    {"UnknownCommand", "unknown_command"},
    {"BadRequest", "bad_request"},
    {"ClipNotFound", "clip_not_found"},
    {"LayerNotFound", "layer_not_found"},
    {"OutputGroupNotFound", "output_group_not_found"},
    {"ModulatorNotFound", "modulator_not_found"},
    {"RoutingNotFound", "routing_not_found"},
    {"CueListNotFound", "cue_list_not_found"},
    {"CueItemNotFound", "cue_item_not_found"},
    {"InvalidRoutingTarget", "invalid_routing_target"},
    {"IndexOutOfBounds", "index_out_of_bounds"},
    {"MacroOutOfRange", "macro_out_of_range"},
    {"MacroAssignmentNotFound", "macro_assignment_not_found"},
    {"RecordingInProgress", "recording_in_progress"},
    {"RequestTooLarge", "request_too_large"},
    {"ReadTimeout", "read_timeout"},
    {"SettlementTimeout", "settlement_timeout"},
    {"ServerBusy", "server_busy"},
    {"FileNotFound", "file_not_found"},
    {"ProjectSaveFailed", "project_save_failed"},
    {"ProjectLoadFailed", "project_load_failed"},
    {"NotNodeGraphLayer", "not_node_graph_layer"},
    {"InvalidGraph", "invalid_graph"},
    {"CannotRemoveOutputNode", "cannot_remove_output_node"},
    {"NodeNotFound", "node_not_found"},
    {"PortNotFound", "port_not_found"},
    {"DacNotFound", "dac_not_found"},
    {"NoLaserBoundToDac", "no_laser_bound_to_dac"},
    {"LaserNotInOutputGroup", "laser_not_in_output_group"},
    {"EffectNotFound", "effect_not_found"},
    {"LaserNotFound", "laser_not_found"},
    {"LaserProfileNotFound", "laser_profile_not_found"},
    {"BlindZoneNotFound", "blind_zone_not_found"},
    {"LibraryPackNotFound", "library_pack_not_found"},
    {"LibraryItemNotFound", "library_item_not_found"},
    {"LibrarySaveFailed", "library_save_failed"},
    {"NotAvailable", "not_available"},
    {"CellOccupied", "cell_occupied"},
    {"DacNotReady", "dac_not_ready"},
}};
static_assert(static_cast<std::size_t>(ErrorCode::DacNotReady) + 1 == kErrorCodeCount);
}  // namespace

std::string_view name(ErrorCode code) { return kErrorCodeNames[static_cast<std::size_t>(code)].name; }

std::string_view wire_name(ErrorCode code) { return kErrorCodeNames[static_cast<std::size_t>(code)].wire; }

std::string ControlError::debug_text() const {
  std::string quoted;
  quoted.reserve(message.size() + 2);
  quoted.push_back('"');
  for (char c : message) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return fmt::format("ControlError {{ code: {}, message: {} }}", name(code), quoted);
}

}  // namespace quorvexia::runtime
