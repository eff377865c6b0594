#pragma once

// The web API's own plain records of one HTTP request and its reply, so that
// the router, the gates and the handlers never see the HTTP library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvexia::app::web_api {

using Header = std::pair<std::string, std::string>;

struct Request {
  std::string method;  // as sent, e.g. "GET"
  std::string path;    // the target without its query
  std::string query;   // after the '?', without it; empty when none
  std::vector<Header> headers;
  std::string body;
  // The client's IP address without the port; none for a request that did
  // not come over a socket.
  std::optional<std::string> peer_ip;

  // The first header of that name (names compare without letter case).
  std::optional<std::string_view> header(std::string_view name) const;
};

struct Response {
  std::uint16_t status = 200;
  std::vector<Header> headers;
  std::string body;

  std::optional<std::string_view> header(std::string_view name) const;
};

// A reply with one `Content-Type` header.
Response typed_response(std::uint16_t status, std::string_view content_type, std::string body);

}  // namespace quorvexia::app::web_api
