// Header look-ups of the web API's request and reply records.

#include "app/web_api/http.hpp"

#include <algorithm>
#include <cctype>

namespace quorvexia::app::web_api {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<std::string_view> find(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> Request::header(std::string_view name) const { return find(headers, name); }
std::optional<std::string_view> Response::header(std::string_view name) const { return find(headers, name); }

Response typed_response(std::uint16_t status, std::string_view content_type, std::string body) {
  return Response{status, {{"Content-Type", std::string(content_type)}}, std::move(body)};
}

}  // namespace quorvexia::app::web_api
