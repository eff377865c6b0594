#pragma once

// The web API's one error reply: a problem document with `detail`, `status`,
// `title` and `type`, sent as "application/problem+json".

#include <cstdint>
#include <string_view>

#include "app/web_api/http.hpp"

namespace quorvexia::runtime {
struct ControlError;
enum class ErrorCode : std::uint8_t;
}  // namespace quorvexia::runtime

namespace quorvexia::app::web_api {

inline constexpr std::string_view kProblemContentType = "application/problem+json";

// The problem reply for `code`; the title comes from the control-API table
// when the code is one of its wire names (exact letter case), else it is the
// code itself.
Response json_error(std::uint16_t status, std::string_view code, std::string_view detail);

// The HTTP status a control-API error is answered with.
std::uint16_t http_status(runtime::ErrorCode code);
// Its fixed title, e.g. "Clip not found".
std::string_view title(runtime::ErrorCode code);

Response control_error_response(const runtime::ControlError& error);

}  // namespace quorvexia::app::web_api
