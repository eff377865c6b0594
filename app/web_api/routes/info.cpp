// The information routes: the product's name and version, and the OpenAPI
// document.

#include "app/openapi/document.hpp"
#include "app/version.hpp"
#include "app/web_api/routes/handlers.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::app::web_api::routes {

namespace {
constexpr std::string_view kJson = "application/json";
}

void get_product(HandlerCall& call) {
  engine::json::TextWriter out;
  out.begin_object();
  out.key("name");
  out.string(kProductName);
  out.key("version");
  out.string(kProgramVersion);
  out.end_object();
  call.respond(typed_response(200, kJson, out.take()));
}

void get_openapi(HandlerCall& call) {
  call.respond(typed_response(200, kJson, openapi::document_json_pretty()));
}

}  // namespace quorvexia::app::web_api::routes
