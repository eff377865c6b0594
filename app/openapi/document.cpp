// The OpenAPI document. The web API's routes are added here as the API
// grows; until then it describes the service and no paths.

#include "app/openapi/document.hpp"

#include "app/version.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::app::openapi {

std::string document_json_pretty() {
  namespace json = engine::json;
  json::Object info{{"title", json::Value("Quorvexia web API")}, {"version", json::Value(kProgramVersion)}};
  json::Object doc{{"openapi", json::Value("3.1.0")},
                   {"info", json::Value(std::move(info))},
                   {"paths", json::Value(json::Object{})}};
  return json::to_text(json::Value(std::move(doc)), json::Style::Pretty);
}

}  // namespace quorvexia::app::openapi
