// Method names and the handler's view of its captures.

#include "app/web_api/routes/route.hpp"

#include <array>

namespace quorvexia::app::web_api::routes {

namespace {
constexpr std::array<std::string_view, kMethodCount> kNames{"GET", "POST", "PUT", "DELETE"};
}

std::string_view method_name(Method method) { return kNames[static_cast<std::size_t>(method)]; }

std::optional<Method> parse_method(std::string_view text) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == text) return static_cast<Method>(i);
  }
  return std::nullopt;
}

std::optional<std::string_view> HandlerCall::capture(std::string_view name) const {
  for (const auto& [key, value] : captures) {
    if (key == name) return std::string_view(value);
  }
  return std::nullopt;
}

}  // namespace quorvexia::app::web_api::routes
