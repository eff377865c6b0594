// The routes that ask the window itself: its view state and a screenshot.
// Without a window neither queue exists and both answer at once.

#include <charconv>
#include <optional>
#include <string>

#include "app/web_api/error.hpp"
#include "app/web_api/routes/handlers.hpp"
#include "app/web_api/server.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::app::web_api::routes {

namespace {

Response not_available(std::string_view detail) {
  return control_error_response(runtime::ControlError{runtime::ErrorCode::NotAvailable, std::string(detail)});
}

Response not_built() { return json_error(501, "not_implemented", "this route is not built yet"); }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A form-encoded query component: '+' is a blank, "%XX" a byte.
std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The screenshot's query: `scale` at most once, a decimal number; other keys
// are ignored. The error text follows "Failed to deserialize query string: ".
std::expected<std::optional<float>, std::string> read_scale(std::string_view query) {
  std::optional<float> scale;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    const std::string key = form_decode(pair.substr(0, eq));
    if (key != "scale") continue;
    if (scale) return std::unexpected(std::string("duplicate field `scale`"));
    const std::string value = eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
    float parsed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (ec != std::errc{} || end != value.data() + value.size() || value.empty()) {
      return std::unexpected("scale: invalid float literal");
    }
    scale = parsed;
  }
  return scale;
}

}  // namespace

void ui(HandlerCall& call) {
  if (!call.state.ui_requests) {
    call.respond(not_available("this instance runs headless: there is no window"));
    return;
  }
  // The window's side comes with the GUI shell.
  call.respond(not_built());
}

void get_screenshot(HandlerCall& call) {
  const auto scale = read_scale(call.request.query);
  if (!scale) {
    call.respond(typed_response(400, "text/plain; charset=utf-8",
                                "Failed to deserialize query string: " + scale.error()));
    return;
  }
  if (!call.state.screenshots) {
    call.respond(not_available("this instance runs headless: there is no window to capture"));
    return;
  }
  call.respond(not_built());
}

}  // namespace quorvexia::app::web_api::routes
