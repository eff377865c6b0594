// Problem replies and the table from control-API error code to HTTP status
// and title.

#include "app/web_api/error.hpp"

#include <array>
#include <string>

#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::app::web_api {

namespace {

using runtime::ErrorCode;

struct CodeRow {
  std::uint16_t status;
  std::string_view title;
};

// In the declaration order of ErrorCode. Two differ from the obvious status:
// an unknown command is the server's fault (500, not 400) and a read that
// timed out is reported as a server error (500, not 408).
constexpr std::array<CodeRow, runtime::kErrorCodeCount> kRows{{
    {400, "Malformed JSON"},
    {500, "Unknown command"},
    {400, "Bad request"},
    {404, "Clip not found"},
    {404, "Layer not found"},
    {404, "Output group not found"},
    {404, "Modulator not found"},
    {404, "Routing not found"},
    {404, "Cue list not found"},
    {404, "Cue item not found"},
    {400, "Invalid routing target"},
    {400, "Index out of bounds"},
    {400, "Macro out of range"},
    {404, "Macro assignment not found"},
    {409, "Recording in progress"},
    {413, "Request too large"},
    {500, "Read timed out"},
    {504, "Settlement timed out"},
    {503, "Server busy"},
    {404, "File not found"},
    {500, "Project save failed"},
    {500, "Project load failed"},
    {400, "Not a node graph layer"},
    {400, "Invalid graph"},
    {400, "Cannot remove output node"},
    {404, "Node not found"},
    {404, "Port not found"},
    {404, "DAC not found"},
    {409, "No laser bound to DAC"},
    {409, "Laser not in output group"},
    {404, "Effect not found"},
    {404, "Laser not found"},
    {404, "Laser profile not found"},
    {404, "Blind zone not found"},
    {404, "Library pack not found"},
    {404, "Library item not found"},
    {500, "Library save failed"},
    {503, "Not available"},
    {409, "Cell occupied"},
    {409, "DAC not ready"},
}};

const CodeRow& row(ErrorCode code) { return kRows.at(static_cast<std::size_t>(code)); }

std::string_view title_of(std::string_view code) {
  // The one code outside the control-API table with a title of its own.
  if (code == "thumbnail_not_ready") return "Thumbnail not ready";
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (runtime::wire_name(static_cast<ErrorCode>(i)) == code) return kRows[i].title;
  }
  return code;
}

}  // namespace

std::uint16_t http_status(ErrorCode code) { return row(code).status; }
std::string_view title(ErrorCode code) { return row(code).title; }

Response json_error(std::uint16_t status, std::string_view code, std::string_view detail) {
  // Members in ascending key order, written compactly.
  engine::json::TextWriter out;
  out.begin_object();
  out.key("detail");
  out.string(detail);
  out.key("status");
  out.unsigned_integer(status);
  out.key("title");
  out.string(title_of(code));
  out.key("type");
  out.string(std::string("/errors/").append(code));
  out.end_object();
  return typed_response(status, kProblemContentType, out.take());
}

Response control_error_response(const runtime::ControlError& error) {
  return json_error(http_status(error.code), runtime::wire_name(error.code), error.message);
}

}  // namespace quorvexia::app::web_api
