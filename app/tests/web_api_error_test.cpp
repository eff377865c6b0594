// The web API's problem replies: the exact document, and the control-API
// codes' statuses and titles.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/web_api/error.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace web_api_error_test {

using quorvexia::app::web_api::control_error_response;
using quorvexia::app::web_api::json_error;
using quorvexia::runtime::ControlError;
using E = quorvexia::runtime::ErrorCode;

TEST(WebApiProblem, AControlErrorBecomesTheExactProblemDocument) {
  const auto reply = control_error_response(ControlError{E::ClipNotFound, "M"});
  EXPECT_EQ(reply.status, 404);
  ASSERT_EQ(reply.headers.size(), 1u);
  EXPECT_EQ(reply.header("content-type"), "application/problem+json");
  EXPECT_EQ(reply.body,
            R"({"detail":"M","status":404,"title":"Clip not found","type":"/errors/clip_not_found"})");
}

TEST(WebApiProblem, EveryControlCodeHasItsStatusAndTitle) {
  struct Row {
    E code;
    const char* wire;
    int status;
    const char* title;
  };
  const std::vector<Row> rows{
      {E::InvalidJson, "invalid_json", 400, "Malformed JSON"},
      {E::UnknownCommand, "unknown_command", 500, "Unknown command"},
      {E::BadRequest, "bad_request", 400, "Bad request"},
      {E::ClipNotFound, "clip_not_found", 404, "Clip not found"},
      {E::LayerNotFound, "layer_not_found", 404, "Layer not found"},
      {E::OutputGroupNotFound, "output_group_not_found", 404, "Output group not found"},
      {E::ModulatorNotFound, "modulator_not_found", 404, "Modulator not found"},
      {E::RoutingNotFound, "routing_not_found", 404, "Routing not found"},
      {E::CueListNotFound, "cue_list_not_found", 404, "Cue list not found"},
      {E::CueItemNotFound, "cue_item_not_found", 404, "Cue item not found"},
      {E::InvalidRoutingTarget, "invalid_routing_target", 400, "Invalid routing target"},
      {E::IndexOutOfBounds, "index_out_of_bounds", 400, "Index out of bounds"},
      {E::MacroOutOfRange, "macro_out_of_range", 400, "Macro out of range"},
      {E::MacroAssignmentNotFound, "macro_assignment_not_found", 404, "Macro assignment not found"},
      {E::RecordingInProgress, "recording_in_progress", 409, "Recording in progress"},
      {E::RequestTooLarge, "request_too_large", 413, "Request too large"},
      {E::ReadTimeout, "read_timeout", 500, "Read timed out"},
      {E::SettlementTimeout, "settlement_timeout", 504, "Settlement timed out"},
      {E::ServerBusy, "server_busy", 503, "Server busy"},
      {E::FileNotFound, "file_not_found", 404, "File not found"},
      {E::ProjectSaveFailed, "project_save_failed", 500, "Project save failed"},
      {E::ProjectLoadFailed, "project_load_failed", 500, "Project load failed"},
      {E::NotNodeGraphLayer, "not_node_graph_layer", 400, "Not a node graph layer"},
      {E::InvalidGraph, "invalid_graph", 400, "Invalid graph"},
      {E::CannotRemoveOutputNode, "cannot_remove_output_node", 400, "Cannot remove output node"},
      {E::NodeNotFound, "node_not_found", 404, "Node not found"},
      {E::PortNotFound, "port_not_found", 404, "Port not found"},
      {E::DacNotFound, "dac_not_found", 404, "DAC not found"},
      {E::NoLaserBoundToDac, "no_laser_bound_to_dac", 409, "No laser bound to DAC"},
      {E::LaserNotInOutputGroup, "laser_not_in_output_group", 409, "Laser not in output group"},
      {E::EffectNotFound, "effect_not_found", 404, "Effect not found"},
      {E::LaserNotFound, "laser_not_found", 404, "Laser not found"},
      {E::LaserProfileNotFound, "laser_profile_not_found", 404, "Laser profile not found"},
      {E::BlindZoneNotFound, "blind_zone_not_found", 404, "Blind zone not found"},
      {E::LibraryPackNotFound, "library_pack_not_found", 404, "Library pack not found"},
      {E::LibraryItemNotFound, "library_item_not_found", 404, "Library item not found"},
      {E::LibrarySaveFailed, "library_save_failed", 500, "Library save failed"},
      {E::NotAvailable, "not_available", 503, "Not available"},
      {E::CellOccupied, "cell_occupied", 409, "Cell occupied"},
      {E::DacNotReady, "dac_not_ready", 409, "DAC not ready"},
  };
  ASSERT_EQ(rows.size(), quorvexia::runtime::kErrorCodeCount);
  for (const Row& row : rows) {
    const auto reply = control_error_response(ControlError{row.code, "x"});
    EXPECT_EQ(reply.status, row.status) << row.wire;
    const std::string expected = std::string(R"({"detail":"x","status":)") + std::to_string(row.status) +
                                 R"(,"title":")" + row.title + R"(","type":"/errors/)" + row.wire + R"("})";
    EXPECT_EQ(reply.body, expected);
    // The same code sent directly gets the same title.
    EXPECT_EQ(json_error(static_cast<std::uint16_t>(row.status), row.wire, "x").body, expected);
  }
}

TEST(WebApiProblem, CodesOutsideTheTableAreTheirOwnTitle) {
  struct Case {
    std::uint16_t status;
    const char* code;
    const char* detail;
    const char* body;
  };
  const Case cases[] = {
      {401, "unauthorized", "missing or invalid bearer token",
       R"({"detail":"missing or invalid bearer token","status":401,"title":"unauthorized","type":"/errors/unauthorized"})"},
      {503, "thumbnail_not_ready", "",
       R"({"detail":"","status":503,"title":"Thumbnail not ready","type":"/errors/thumbnail_not_ready"})"},
      {400, "Bad_Request", "q\"uote",
       R"({"detail":"q\"uote","status":400,"title":"Bad_Request","type":"/errors/Bad_Request"})"},
  };
  for (const Case& c : cases) {
    const auto reply = json_error(c.status, c.code, c.detail);
    EXPECT_EQ(reply.status, c.status) << c.code;
    EXPECT_EQ(reply.body, c.body);
  }
}

}  // namespace web_api_error_test
